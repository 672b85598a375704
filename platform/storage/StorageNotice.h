#pragma once

// The storage kit tells the user when a file it reads is damaged or not in its format, when it
// refuses a file that could be turned against its owner, and when a writer has to wait for another
// program's lock. A notice about one file is given at most once in a process. The default handler
// prints the message on a line of its own to stderr; a program that wants its name in front sets
// its own. Returns the previous handler; nullptr restores the default.
typedef void (*storage_notice_handler)(const char* message);
storage_notice_handler set_storage_notice_handler(storage_notice_handler handler);

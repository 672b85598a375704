#pragma once

// The storage kit tells the user when a file it reads is damaged or not in its format. A notice is
// given at most once per file in a process. The default handler prints "bevelk: <message>" to
// stderr. Returns the previous handler; nullptr restores the default.
typedef void (*storage_notice_handler)(const char* message);
storage_notice_handler set_storage_notice_handler(storage_notice_handler handler);

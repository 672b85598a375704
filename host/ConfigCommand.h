#pragma once

// `bevelk config ...`: argv[0] is "config". Lists the settings, stores one, or prints the settings
// file's path. Returns the exit status: 0, 1 when the settings file cannot be read or written, 2
// for a usage error or a refused value (then the file is left as it was).
int RunConfigCommand(int argc, char** argv);

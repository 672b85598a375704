#pragma once

struct CommandLine;

// `bevelk settings`: the preferences window until it is closed. Returns the exit status; errors
// for the user are thrown as std::runtime_error.
int RunSettingsCommand(const CommandLine& line);

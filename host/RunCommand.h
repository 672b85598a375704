#pragma once

struct CommandLine;

// `bevelk` and its run modes: the saver full screen, in a window, as the preview, in the
// terminal or in a screen-saver daemon's window, until the input of that mode or a signal ends
// it. Returns the exit status; errors for the user are thrown as std::runtime_error.
int RunSaverCommand(const CommandLine& line);

// `bevelk --list-monitors`: the monitors of the display the run would open, with the density of
// each and the scale that auto picks there.
int RunListMonitorsCommand(const CommandLine& line);

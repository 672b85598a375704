#pragma once

#include <support/SupportDefs.h>

#include <string>

// Choosing where windows appear, once per process, before the BApplication is created. Without
// a call to OpenDisplay the application uses the headless backend.
struct DisplayOptions {
	// The desktop is the session's Wayland compositor, else its X server.
	enum class Kind { desktop, headless, terminal };
	Kind kind = Kind::desktop;
	// An X window handed over by a screen-saver daemon to draw into (0: none). Its input is ignored.
	uint64 foreignWindow = 0;
	// Draw into the root window of the X screen (for daemons that ask for it).
	bool rootWindow = false;
};

// Whether the environment names a display to open windows on (DISPLAY or WAYLAND_DISPLAY),
// decided before anything is opened.
bool HasDisplay();
// What the user is told when there is none; callers add what to do instead.
inline constexpr char kNoDisplay[] = "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)";
// What the user is told when the X display that DISPLAY names does not answer.
std::string CannotOpenXDisplay(const std::string& name);

// Opens the backend; on failure returns an error and sets `error` to a sentence for the user
// (no display, an unknown window id, stdout not a terminal). Call it on the thread that will
// run BApplication::Run. A second call fails.
status_t OpenDisplay(const DisplayOptions& options, std::string* error);

// Why the application's loop ended early: its windows could not reach the screen (a window that
// could not be had, a display that went away). Empty when nothing failed.
std::string DisplayFailure();

#pragma once

#include <support/SupportDefs.h>

#include <string>

// Choosing where windows appear, once per process, before the BApplication is created. Without
// a call to OpenDisplay the application uses the headless backend.
struct DisplayOptions {
	enum class Kind { sdl, headless, terminal };
	Kind kind = Kind::sdl;
	// An X window handed over by a screen-saver daemon to draw into (0: none). Its input is ignored.
	uint64 foreignWindow = 0;
	// Draw into the root window of the X screen (for daemons that ask for it).
	bool rootWindow = false;
};

// Whether the environment names a display to open windows on (DISPLAY or WAYLAND_DISPLAY). SDL
// would start without one, on its offscreen driver, so this is decided before anything is opened.
bool HasDisplay();
// What the user is told when there is none; callers add what to do instead.
inline constexpr char kNoDisplay[] =
	"there is no display to run on (neither DISPLAY nor WAYLAND_DISPLAY is set)";

// Opens the backend; on failure returns an error and sets `error` to a sentence for the user
// (no display, an unknown window id, stdout not a terminal). Call it on the thread that will
// run BApplication::Run. A second call fails.
status_t OpenDisplay(const DisplayOptions& options, std::string* error);

#pragma once

#include <app/Messenger.h>
#include <display/Monitor.h>
#include <support/SupportDefs.h>

#include <string>
#include <vector>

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

// Opens the backend; on failure returns an error and sets `error` to a sentence for the user
// (no display, an unknown window id, stdout not a terminal). Call it on the thread that will
// run BApplication::Run. A second call fails.
status_t OpenDisplay(const DisplayOptions& options, std::string* error);

// The size of the screen in pixels (of the terminal in half blocks, of a foreign window).
void GetScreenSize(int32* width, int32* height);

// The monitors of the screen that full-screen windows cover, one window each (a terminal, a
// foreign window and the headless display have one).
std::vector<Monitor> GetMonitors();
// Sent to every watcher when monitors appear, go, move or change size.
inline constexpr uint32 kMonitorsChanged = four_cc("_MON");
void WatchMonitors(const BMessenger& watcher);

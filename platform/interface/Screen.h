#pragma once

#include <display/Monitor.h>
#include <graphics/Rect.h>

#include <vector>

class BMessenger;

// The screen the windows are on, as the display knows it: the monitor, the terminal in half
// blocks, or the window a screen-saver daemon handed over.
class BScreen {
public:
	// From (0, 0) to its last pixel.
	BRect Frame() const;

	// Our extensions, for the saver host.
	// The monitors that full-screen windows cover, one window each, as the X server reports them
	// (the terminal, a daemon's window and the headless display have one).
	std::vector<Monitor> Monitors() const;
	// `watcher` is sent kMonitorsChanged whenever they change.
	void WatchMonitors(const BMessenger& watcher) const;
};

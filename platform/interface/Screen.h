#pragma once

#include <display/Monitor.h>
#include <graphics/Rect.h>

#include <vector>

class BMessenger;
class BWindow;

// The screen the windows are on, as the display knows it: the monitor, the terminal in half
// blocks, or the window a screen-saver daemon handed over.
class BScreen {
public:
	// As windows made now see it (at BScreen::DeviceScale()).
	BScreen();
	// As `window` sees it, at its device scale.
	explicit BScreen(const BWindow* window);

	// From (0, 0) to its last pixel, in the logical units of windows of that device scale.
	BRect Frame() const;
	// In the same units, the whole logical pixels of the work area (Monitor::WorkArea) of the
	// monitor that `frame` lies on most, else of the first monitor.
	BRect WorkArea(BRect frame) const;

	// Our extensions, for the saver host.
	// The monitors that full-screen windows cover, one window each, as the X server reports them
	// (the terminal, a daemon's window and the headless display have one), in the screen's own
	// pixels: those of windows at a device scale of 1.
	std::vector<Monitor> Monitors() const;
	// `watcher` is sent kMonitorsChanged whenever they change.
	void WatchMonitors(const BMessenger& watcher) const;
	// The device scale windows take when they are made (1 to 8; 1 until set): the interface's
	// scale, for a dense screen.
	static void SetDeviceScale(int32 scale);
	static int32 DeviceScale();

private:
	int32 scale;
};

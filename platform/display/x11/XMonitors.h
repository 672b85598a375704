#pragma once

#include <display/Monitor.h>

#include <memory>
#include <vector>

struct _XDisplay;

// The monitors of an X screen, read on a connection of its own: RandR 1.5 monitors where the
// server has them, else Xinerama screens, else the screen itself. The connection also watches
// for changes (outputs, monitors set by a client, a new screen size). Use it from one thread.
class XMonitors {
public:
	// Null when the display cannot be opened.
	static std::unique_ptr<XMonitors> Open();
	~XMonitors();
	XMonitors(const XMonitors&) = delete;
	XMonitors& operator=(const XMonitors&) = delete;

	// As reported, each with its density; see DistinctMonitors for the ones to run on.
	std::vector<Monitor> Read();
	// Gives a monitor whose physical size is not known the density that the session and the
	// screen tell of.
	void SetDensity(Monitor* monitor);
	// The size of the root window.
	void GetScreenSize(int32* width, int32* height);
	// Whether the rectangle is exactly what an active output shows (a CRTC): a window manager
	// keeps a full-screen window on such a monitor, not on one a client set.
	bool IsOutput(int32 left, int32 top, int32 width, int32 height);
	// The connection, to wait on.
	int Fd() const;
	// Reads what arrived; true when the monitors may have changed since the last call.
	bool TakeChange();

private:
	explicit XMonitors(_XDisplay* display);
	std::vector<Monitor> ReadRandr();
	std::vector<Monitor> ReadXinerama();
	// _NET_WORKAREA of the current desktop, as the window manager sets it; invalid without one.
	BRect WorkArea();
	// Xft.dpi of the session's X resources, 0 when not set.
	float XftDpi();
	// As the server was told (Xvfb -dpi, the X configuration's DisplaySize) or guessed.
	float ScreenDpi();

	_XDisplay* display;
	int randrEventBase = -1;  // -1: no RandR
	bool randrMonitors = false;
};

#pragma once

#include "RunningApp.h"
#include "Xvfb.h"

#include <display/Display.h>
#include <graphics/Canvas.h>
#include <kernel/OS.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// Last: Xlib's macros (None, Status...) would clash with the names above; include this header
// after every other.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// An application on a private X server through the X backend: the display is opened on the
// thread that pumps it; the test drives it from its own thread and reads the screen back over X.
class XApp {
public:
	XApp(int width, int height) : xvfb(width, height)
	{
		if (xvfb.Available())
			x = XOpenDisplay(xvfb.Display().c_str());
	}

	// Opens the display on a thread of its own, which then runs the application; returns
	// what went wrong, or nothing.
	std::string Open(DisplayOptions options)
	{
		if (x == nullptr)
			return "Xvfb is needed for this test";
		running.emplace(options);
		return running->Error();
	}

	~XApp()
	{
		if (x != nullptr)
			XCloseDisplay(x);
	}

	// The pixels of `area` of an X window (the whole screen by default).
	Canvas Grab(BRect area, unsigned long window = 0)
	{
		Canvas grabbed(area.IntegerWidth() + 1, area.IntegerHeight() + 1);
		XImage* image =
			XGetImage(x, window != 0 ? window : DefaultRootWindow(x), int(area.left), int(area.top),
				unsigned(grabbed.Width()), unsigned(grabbed.Height()), AllPlanes, ZPixmap);
		if (image == nullptr)
			return Canvas();
		for (int32 y = 0; y < grabbed.Height(); y++) {
			for (int32 column = 0; column < grabbed.Width(); column++)
				grabbed.Pixels()[size_t(y) * size_t(grabbed.Width()) + size_t(column)] =
					uint32(XGetPixel(image, column, y)) & 0xffffff;
		}
		XDestroyImage(image);
		return grabbed;
	}

	uint32 PixelAt(BPoint point, unsigned long window = 0)
	{
		Canvas one = Grab(BRect(point, point), window);
		return one.Width() == 1 ? one.PixelAt(0, 0) : 0xff000000u;
	}

	// What comes through the X server arrives some time later: wait for it, but not for ever.
	static bool Eventually(const std::function<bool()>& condition)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!condition()) {
			if (std::chrono::steady_clock::now() > deadline)
				return false;
			snooze(10000);
		}
		return true;
	}

	Xvfb xvfb;
	::Display* x = nullptr;

private:
	std::optional<RunningApp> running;
};

#pragma once

#include <graphics/Rect.h>
#include <support/SupportDefs.h>

#include <string>
#include <vector>

// One monitor as the window system reports it, in screen pixels.
struct Monitor {
	// Where the density was learned.
	enum class Density { unknown, screen, size, xftDpi, gdkScale };

	std::string name;
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	int32 widthMm = 0;  // physical size, 0 when the hardware does not tell
	int32 heightMm = 0;
	float dpi = 0;  // 0 when unknown
	Density density = Density::unknown;
	// The scale at which the compositor shows windows here (Wayland's output scale), which a
	// window's device scale matches to be shown pixel for pixel; 0 where windows are shown as
	// they are drawn (X).
	int32 compositorScale = 0;
	// What the window manager leaves to windows (_NET_WORKAREA: without panels and docks), in
	// screen pixels; invalid where it tells of none.
	BRect workArea;

	BRect Frame() const;
	// The work area within the monitor, else the whole monitor.
	BRect WorkArea() const;
	bool operator==(const Monitor& other) const = default;
};

// Sent to the watchers of the monitors when monitors appear, go, move or change size.
inline constexpr uint32 kMonitorsChanged = four_cc("_MON");

// Where `frame` goes to lie wholly inside `area`: moved no further than it must, each way; one
// larger than the area puts its left or top edge on the area's.
BRect KeptInside(BRect frame, BRect area);

// Sets the monitor's density from what is known, the user's word before the hardware's:
// GDK_SCALE (a whole scale of 96 dpi; null or not a number from 1 up: unset), then Xft.dpi (0:
// unset), then the monitor's physical size, then the density of the whole screen (0: unknown).
void SetDensity(Monitor* monitor, const char* gdkScale, float xftDpi, float screenDpi);
// The density of `width` x `height` pixels over `widthMm` x `heightMm`, along the diagonal so that
// a size rounded in one direction counts for half; 0 when a size is 0.
float DiagonalDpi(int32 width, int32 height, int32 widthMm, int32 heightMm);

// The monitors a run covers: clipped to the screen area, empty ones dropped, and a monitor that
// lies within another (a mirror) dropped too, so no two savers draw on the same pixels. Sorted
// left to right, then top to bottom.
std::vector<Monitor> DistinctMonitors(std::vector<Monitor> monitors, int32 screenWidth,
	int32 screenHeight);

/*
 * Turns what a window system reports about monitors into inclusive frames, a density and a list
 * without mirrors. SetDensity tries its sources in order of preference and records which one gave
 * the value, with DiagonalDpi working out the one from the physical size. DistinctMonitors clips
 * the reported list to the screen before it looks for mirrors with Within, so covering is judged
 * on visible pixels alone.
 */
#include <display/Monitor.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr float kBaseDpi = 96;

bool Within(const Monitor& inner, const Monitor& outer)
{
	return inner.left >= outer.left && inner.top >= outer.top
		&& inner.left + inner.width <= outer.left + outer.width
		&& inner.top + inner.height <= outer.top + outer.height;
}

}  // namespace

BRect Monitor::Frame() const
{
	// BRect edges are inclusive: 1920 pixels from left 0 end at 1919.
	return BRect(float(left), float(top), float(left + width - 1), float(top + height - 1));
}

BRect Monitor::WorkArea() const
{
	const BRect inside = workArea & Frame();
	return inside.IsValid() ? inside : Frame();
}

BRect KeptInside(BRect frame, BRect area)
{
	// The area's left edge is applied last, so it wins when the frame is too wide. In an area from
	// 0 to 1919, a frame from 1800 to 1999 has Width() 199 and moves to 1720.
	const float left = std::max(std::min(frame.left, area.right - frame.Width()), area.left);
	const float top = std::max(std::min(frame.top, area.bottom - frame.Height()), area.top);
	return BRect(left, top, left + frame.Width(), top + frame.Height());
}

float DiagonalDpi(int32 width, int32 height, int32 widthMm, int32 heightMm)
{
	if (width <= 0 || height <= 0 || widthMm <= 0 || heightMm <= 0)
		return 0;
	const double inches = std::hypot(double(widthMm), double(heightMm)) / 25.4;
	return float(std::hypot(double(width), double(height)) / inches);
}

void SetDensity(Monitor* monitor, const char* gdkScale, float xftDpi, float screenDpi)
{
	if (gdkScale != nullptr && *gdkScale != '\0') {
		char* end = nullptr;
		const long scale = std::strtol(gdkScale, &end, 10);
		// "2" gives 192 dpi; "1.5" stops `end` at the point and falls through to the next source.
		if (*end == '\0' && scale >= 1 && scale <= 64) {
			monitor->dpi = kBaseDpi * float(scale);
			monitor->density = Monitor::Density::gdkScale;
			return;
		}
	}
	const float size =
		DiagonalDpi(monitor->width, monitor->height, monitor->widthMm, monitor->heightMm);
	if (xftDpi > 0 && std::isfinite(xftDpi)) {
		monitor->dpi = xftDpi;
		monitor->density = Monitor::Density::xftDpi;
	} else if (size > 0) {
		monitor->dpi = size;
		monitor->density = Monitor::Density::size;
	} else if (screenDpi > 0 && std::isfinite(screenDpi)) {
		monitor->dpi = screenDpi;
		monitor->density = Monitor::Density::screen;
	} else {
		monitor->dpi = 0;
		monitor->density = Monitor::Density::unknown;
	}
}

std::vector<Monitor> DistinctMonitors(std::vector<Monitor> monitors, int32 screenWidth,
	int32 screenHeight)
{
	for (Monitor& monitor : monitors) {
		// Taken before `left` is raised to 0: left -100 and width 800 end at 700, which leaves a
		// width of 700. The sum is made in 64 bits so that it cannot overflow.
		const int64 right = std::min<int64>(int64(monitor.left) + monitor.width, screenWidth);
		const int64 bottom = std::min<int64>(int64(monitor.top) + monitor.height, screenHeight);
		monitor.left = std::max(monitor.left, 0);
		monitor.top = std::max(monitor.top, 0);
		monitor.width = int32(std::max<int64>(right - monitor.left, 0));
		monitor.height = int32(std::max<int64>(bottom - monitor.top, 0));
	}
	std::erase_if(monitors,
		[](const Monitor& monitor) { return monitor.width <= 0 || monitor.height <= 0; });
	std::vector<Monitor> distinct;
	for (size_t i = 0; i < monitors.size(); i++) {
		bool mirror = false;
		// Monitors that are dropped themselves still count as covers: whatever covers them covers
		// this one too, so one of the group stays.
		for (size_t j = 0; j < monitors.size() && !mirror; j++) {
			// Of two that cover the same pixels the first reported stays.
			mirror = j != i && Within(monitors[i], monitors[j])
				&& (!Within(monitors[j], monitors[i]) || j < i);
		}
		if (!mirror)
			distinct.push_back(monitors[i]);
	}
	// Two that share a corner but differ in size keep the order they were reported in.
	std::stable_sort(distinct.begin(), distinct.end(), [](const Monitor& a, const Monitor& b) {
		return a.left != b.left ? a.left < b.left : a.top < b.top;
	});
	return distinct;
}

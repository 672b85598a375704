/*
 * Answers questions about the screen by asking the display server and converting device pixels
 * into the logical units of one device scale. That scale is fixed at construction, while sizes and
 * monitors are asked for anew on each call.
 */
#include <interface/Screen.h>

#include <display/DisplayServer.h>
#include <interface/Window.h>

#include <algorithm>
#include <cmath>

BScreen::BScreen() : scale(DeviceScale()) {}

BScreen::BScreen(const BWindow* window) : scale(window != nullptr ? window->DeviceScale() : 1) {}

std::vector<Monitor> BScreen::Monitors() const
{
	return DisplayServer::Get().Backend().Monitors();
}

void BScreen::WatchMonitors(const BMessenger& watcher) const
{
	DisplayServer::Get().WatchMonitors(watcher);
}

void BScreen::SetDeviceScale(int32 scale)
{
	DisplayServer::Get().SetDeviceScale(scale);
}

int32 BScreen::DeviceScale()
{
	return DisplayServer::Get().DeviceScale();
}

BRect BScreen::Frame() const
{
	DisplayServer& server = DisplayServer::Get();
	int32 width, height;
	server.GetScreenSize(&width, &height);
	// Only whole logical pixels: a window placed in it lies on the screen.
	const int32 units = server.FrameScale(scale);
	return BRect(0, 0, float(std::max(width / units, 1) - 1),
		float(std::max(height / units, 1) - 1));
}

BRect BScreen::WorkArea(BRect frame) const
{
	const float units = float(DisplayServer::Get().FrameScale(scale));
	const BRect onScreen(frame.left * units, frame.top * units, (frame.right + 1) * units - 1,
		(frame.bottom + 1) * units - 1);
	BRect area;
	// Below zero, so the first monitor is taken even when nothing overlaps; a tie keeps the
	// earlier one.
	float most = -1;
	for (const Monitor& monitor : Monitors()) {
		const BRect common = monitor.Frame() & onScreen;
		const float size = common.IsValid() ? (common.Width() + 1) * (common.Height() + 1) : 0;
		if (size > most) {
			most = size;
			area = monitor.WorkArea();
		}
	}
	if (!area.IsValid())
		return Frame();
	// Rounds inward, edges being inclusive: at 2 units a left of 25 becomes 13 and a right of 1918
	// becomes 958.
	return BRect(std::ceil(area.left / units), std::ceil(area.top / units),
		std::floor((area.right + 1) / units) - 1, std::floor((area.bottom + 1) / units) - 1);
}

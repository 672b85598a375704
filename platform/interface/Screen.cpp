#include <interface/Screen.h>

#include <display/DisplayServer.h>

std::vector<Monitor> BScreen::Monitors() const
{
	return DisplayServer::Get().Backend().Monitors();
}

void BScreen::WatchMonitors(const BMessenger& watcher) const
{
	DisplayServer::Get().WatchMonitors(watcher);
}

BRect BScreen::Frame() const
{
	int32 width, height;
	DisplayServer::Get().GetScreenSize(&width, &height);
	return BRect(0, 0, float(width - 1), float(height - 1));
}

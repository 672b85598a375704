#include <interface/Screen.h>

#include <display/DisplayServer.h>

BRect BScreen::Frame() const
{
	int32 width, height;
	DisplayServer::Get().GetScreenSize(&width, &height);
	return BRect(0, 0, float(width - 1), float(height - 1));
}

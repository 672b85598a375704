#include <display/Display.h>

#include <display/DisplayServer.h>

status_t OpenDisplay(const DisplayOptions& options, std::string* error)
{
	std::string ignored;
	return DisplayServer::Open(options, error != nullptr ? error : &ignored);
}

void GetScreenSize(int32* width, int32* height)
{
	DisplayServer::Get().GetScreenSize(width, height);
}

std::string DisplayFailure()
{
	return DisplayServer::Get().Failure();
}

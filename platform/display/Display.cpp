/*
 * Looks in the environment for a display and passes opening and failure queries on to
 * DisplayServer.
 */
#include <display/Display.h>

#include <display/DisplayServer.h>

#include <cstdlib>

bool HasDisplay()
{
	for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
		const char* value = getenv(name);
		if (value != nullptr && value[0] != '\0')
			return true;
	}
	return false;
}

std::string CannotOpenXDisplay(const std::string& name)
{
	return "the X display '" + name + "' could not be opened";
}

status_t OpenDisplay(const DisplayOptions& options, std::string* error)
{
	// DisplayServer::Open writes through its error pointer unchecked, so a null one is swapped for
	// this.
	std::string ignored;
	return DisplayServer::Open(options, error != nullptr ? error : &ignored);
}

std::string DisplayFailure()
{
	return DisplayServer::Get().Failure();
}

#include "HostDisplay.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

bool HasDisplay()
{
	for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
		const char* value = getenv(name);
		if (value != nullptr && value[0] != '\0')
			return true;
	}
	return false;
}

void OpenHostDisplay(const DisplayOptions& options)
{
	if (options.kind != DisplayOptions::Kind::terminal && !HasDisplay())
		throw std::runtime_error("there is no display to run on (DISPLAY is not set): set DISPLAY, "
								 "use --terminal, or write pictures with 'bevelk render'");
	std::string error;
	if (OpenDisplay(options, &error) != B_OK)
		throw std::runtime_error(error);
}

#include "HostDisplay.h"

#include <app/Application.h>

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
	std::string error;
	if (OpenDisplay(options, &error) != B_OK) {
		if (options.kind == DisplayOptions::Kind::desktop && !HasDisplay())
			error += ": use --terminal, or write pictures with 'bevelk render'";
		throw std::runtime_error(error);
	}
}

void RunHostApplication(BApplication& application)
{
	application.Run();
	const std::string failure = DisplayFailure();
	if (!failure.empty())
		throw std::runtime_error(failure);
}

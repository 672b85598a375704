#include "HostDisplay.h"

#include <stdexcept>
#include <string>

void OpenHostDisplay(const DisplayOptions& options)
{
	if (options.kind != DisplayOptions::Kind::terminal && !HasDisplay())
		throw std::runtime_error(std::string(kNoDisplay)
			+ ": set DISPLAY, use --terminal, or write pictures with 'bevelk render'");
	std::string error;
	if (OpenDisplay(options, &error) != B_OK)
		throw std::runtime_error(error);
}

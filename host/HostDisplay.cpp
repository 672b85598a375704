#include "HostDisplay.h"

#include <stdexcept>
#include <string>

void OpenHostDisplay(const DisplayOptions& options, bool forNoDisplay)
{
	if (options.kind != DisplayOptions::Kind::terminal && !HasDisplay())
		throw std::runtime_error(std::string(kNoDisplay)
			+ ": set DISPLAY, use --terminal, or write pictures with 'bevelk render'");
	std::string error;
	if (OpenDisplay(options, &error) == B_OK)
		return;
	if (forNoDisplay)
		error = std::string(kNoDisplay) + ", and " + error
			+ ": set DISPLAY, use --terminal in a terminal that shows colours, or write pictures "
			  "with 'bevelk render'";
	throw std::runtime_error(error);
}

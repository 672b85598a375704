/*
 * Turns display failures into exceptions, both when the backend is opened and when the
 * application's loop has ended.
 */
#include "HostDisplay.h"

#include <app/Application.h>

#include <stdexcept>
#include <string>

void OpenHostDisplay(const DisplayOptions& options, bool forNoDisplay)
{
	if (options.kind != DisplayOptions::Kind::terminal && !HasDisplay())
		throw std::runtime_error(
			std::string(kNoDisplay) + ": use --terminal, or write pictures with 'bevelk render'");
	std::string error;
	if (OpenDisplay(options, &error) == B_OK)
		return;
	if (forNoDisplay)
		error = std::string(kNoDisplay) + ", and " + error
			+ ": set DISPLAY, use --terminal in a terminal that shows colours, or write pictures "
			  "with 'bevelk render'";
	throw std::runtime_error(error);
}

void RunHostApplication(BApplication& application)
{
	application.Run();
	// Asked only after the loop has returned; an empty text means that the display did not fail,
	// and the function returns normally.
	const std::string failure = DisplayFailure();
	if (!failure.empty())
		throw std::runtime_error(failure);
}

#include "HostDisplay.h"

#include <app/Application.h>

#include <stdexcept>
#include <string>

void OpenHostDisplay(const DisplayOptions& options)
{
	if (options.kind != DisplayOptions::Kind::terminal && !HasDisplay())
		throw std::runtime_error(
			std::string(kNoDisplay) + ": use --terminal, or write pictures with 'bevelk render'");
	std::string error;
	if (OpenDisplay(options, &error) != B_OK)
		throw std::runtime_error(error);
}

void RunHostApplication(BApplication& application)
{
	application.Run();
	const std::string failure = DisplayFailure();
	if (!failure.empty())
		throw std::runtime_error(failure);
}

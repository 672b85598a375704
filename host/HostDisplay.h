#pragma once

#include <display/Display.h>

// Opens the backend, or throws std::runtime_error with what to do instead.
void OpenHostDisplay(const DisplayOptions& options);

class BApplication;
// Runs the application's loop; throws std::runtime_error when it ended because its windows
// could not reach the screen.
void RunHostApplication(BApplication& application);

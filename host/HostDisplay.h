#pragma once

#include <display/Display.h>

// Opens the backend, or throws std::runtime_error with what to do instead. `forNoDisplay`: the
// terminal stands in for a display that the environment does not name.
void OpenHostDisplay(const DisplayOptions& options, bool forNoDisplay = false);

class BApplication;
// Runs the application's loop; throws std::runtime_error when it ended because its windows
// could not reach the screen.
void RunHostApplication(BApplication& application);

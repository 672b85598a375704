#pragma once

#include <display/Display.h>

// Opens the backend, or throws std::runtime_error with what to do instead. `forNoDisplay`: the
// terminal stands in for a display that the environment does not name.
void OpenHostDisplay(const DisplayOptions& options, bool forNoDisplay = false);

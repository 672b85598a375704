#pragma once

#include <display/Display.h>

// Opens the backend, or throws std::runtime_error with what to do instead.
void OpenHostDisplay(const DisplayOptions& options);

#pragma once

#include "TemporaryDirectory.h"

#include <sys/types.h>

// A real window manager (openbox) on the test's X server, for tests of what a desktop does to
// bevelk's windows. Available() is true once it manages the screen.
class WindowManager {
public:
	WindowManager();
	~WindowManager();
	WindowManager(const WindowManager&) = delete;
	WindowManager& operator=(const WindowManager&) = delete;

	bool Available() const { return managing; }

private:
	TemporaryDirectory configuration;
	pid_t pid = -1;
	bool managing = false;
};

#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A private X server for one test process: starts Xvfb on a free display, points DISPLAY at it
// (and unsets WAYLAND_DISPLAY), and stops it when destroyed. Available() is false when Xvfb is not installed. The server keeps
// what clients set (monitors, resources) when the last of them goes.
class Xvfb {
public:
	// A `dpi` of 0 leaves the server's own density; `more` are further arguments for the server
	// (screens, extensions).
	explicit Xvfb(int width = 1280, int height = 1024, int dpi = 0,
		const std::vector<std::string>& more = {});
	~Xvfb();
	Xvfb(const Xvfb&) = delete;
	Xvfb& operator=(const Xvfb&) = delete;

	bool Available() const { return pid > 0; }
	const std::string& Display() const { return display; }
	pid_t Pid() const { return pid; }
	// Runs `command` through the shell with DISPLAY set; returns its exit status.
	int Run(const std::string& command) const;

private:
	pid_t pid = -1;
	std::string display;
	std::string previousDisplay;
	bool hadDisplay = false;
	std::string previousWayland;
};

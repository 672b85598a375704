#pragma once

#include "Compositor.h"
#include "Sway.h"
#include "TemporaryDirectory.h"

#include <memory>
#include <string>
#include <sys/types.h>

// A private weston on its headless backend for one test process: a compositor that draws no
// frames for its clients, as GNOME's does not, with one output of the given size. It points
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR at itself and unsets DISPLAY while it lives. Its headless
// backend has no seat: no input reaches clients through it.
class Weston {
public:
	explicit Weston(int width = 1024, int height = 768);
	~Weston();
	Weston(const Weston&) = delete;
	Weston& operator=(const Weston&) = delete;

	// False, with the reason in Problem(), when weston is not installed or did not start.
	bool Available() const { return pid > 0; }
	const std::string& Problem() const { return problem; }

	// What the output shows, weston's panel included; empty when the screenshot fails.
	Sway::Picture Screenshot() const;

private:
	TemporaryDirectory directory;
	pid_t pid = -1;
	std::string problem;
	std::unique_ptr<Compositor::Session> session;
};

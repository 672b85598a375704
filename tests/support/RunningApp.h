#pragma once

#include <app/Application.h>
#include <display/Display.h>

#include <optional>
#include <string>
#include <thread>

// An application running its loop on a thread of its own, while the test drives it from its own
// thread. Given display options, that thread opens the display before it makes the application,
// as BApplication::Run wants.
class RunningApp {
public:
	// On the display open now: the headless one, unless another was opened.
	RunningApp();
	explicit RunningApp(const DisplayOptions& options);
	// Quits the application, waits for its thread and deletes it.
	~RunningApp();
	RunningApp(const RunningApp&) = delete;
	RunningApp& operator=(const RunningApp&) = delete;

	// Null when the display could not be opened.
	BApplication* App() const { return app; }
	// Why the display could not be opened; empty when it was.
	const std::string& Error() const { return error; }

private:
	void Start(const std::optional<DisplayOptions>& options);

	BApplication* app = nullptr;
	std::string error;
	std::thread pump;
};

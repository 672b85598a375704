#pragma once

#include <functional>

// The loop that BApplication::Run runs on the main thread. The display server is that loop and
// registers itself as the library loads, so that the application needs to know no display.
class MainLoop {
public:
	virtual ~MainLoop() = default;

	// A new application will run the loop.
	virtual void ApplicationCreated() = 0;
	// Each round waits for input or a Wake, handles it, then calls `round`, until `round`
	// returns false.
	virtual void Run(const std::function<bool()>& round) = 0;
	// From any thread: the loop's wait ends.
	virtual void Wake() = 0;

	// The process's loop.
	static MainLoop& Get();
	static void Register(MainLoop& (*get)());
};

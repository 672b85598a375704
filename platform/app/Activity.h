#pragma once

#include <functional>

// Counts changes of anything that tests wait on to settle (messages queued and handled, frames
// drawn, events routed), so that waiting for quiet is exact and needs no polling.
class Activity {
public:
	// Call after a change that may end or start quiet.
	static void Changed();
	// Returns once `quiet()` holds and nothing changed while it was being checked.
	static void WaitUntil(const std::function<bool()>& quiet);
};

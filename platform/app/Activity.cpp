#include <app/Activity.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

struct State {
	std::mutex mutex;
	std::condition_variable changed;
	uint64_t epoch = 0;
};

// Never destroyed: a looper thread that deletes its looper may still report while the process
// tears down its statics.
State& Shared()
{
	static State* state = new State;
	return *state;
}

}  // namespace

void Activity::Changed()
{
	State& state = Shared();
	{
		std::lock_guard<std::mutex> lock(state.mutex);
		state.epoch++;
	}
	state.changed.notify_all();
}

void Activity::WaitUntil(const std::function<bool()>& quiet)
{
	State& state = Shared();
	std::unique_lock<std::mutex> lock(state.mutex);
	for (;;) {
		const uint64_t before = state.epoch;
		// The check takes other locks, which Changed() callers may hold while they call it.
		lock.unlock();
		const bool isQuiet = quiet();
		lock.lock();
		if (isQuiet && state.epoch == before)
			return;
		state.changed.wait(lock, [&] { return state.epoch != before; });
	}
}

#include <app/Activity.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace {

std::mutex mutex;
std::condition_variable changed;
uint64_t epoch = 0;

} // namespace

void Activity::Changed()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		epoch++;
	}
	changed.notify_all();
}

void Activity::WaitUntil(const std::function<bool()>& quiet)
{
	std::unique_lock<std::mutex> lock(mutex);
	for (;;) {
		uint64_t before = epoch;
		// The check takes other locks, which Changed() callers may hold while they call it.
		lock.unlock();
		bool isQuiet = quiet();
		lock.lock();
		if (isQuiet && epoch == before)
			return;
		changed.wait(lock, [&] { return epoch != before; });
	}
}

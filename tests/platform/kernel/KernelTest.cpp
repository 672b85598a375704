// Threads, semaphores and the real clock. wait_for_virtual_clock_idle also works on the real
// clock, and is how these tests know that a thread has blocked without guessing a delay.
#include "BeepCount.h"
#include "Spawn.h"

#include <kernel/VirtualClock.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>

namespace {

// The arguments of one acquire_sem_etc call, made on a thread of its own so that the test can
// watch it block. The thread's result is the status of the call. With the default flags the
// timeout of 0 is not in force and the call waits without limit. The thread gets a bare pointer,
// so the object must outlive it.
struct Acquirer {
	sem_id sem = -1;
	int32 count = 1;
	uint32 flags = 0;
	bigtime_t timeout = 0;

	static int32 Run(void* data)
	{
		auto* self = static_cast<Acquirer*>(data);
		return acquire_sem_etc(self->sem, self->count, self->flags, self->timeout);
	}
};

int32 Count(sem_id sem)
{
	// Starts from a value that no test expects, so a call that leaves the count unset shows up in
	// the comparison.
	int32 count = -12345;
	EXPECT_EQ(get_sem_count(sem, &count), B_OK);
	return count;
}

TEST(Semaphore, CountsAcquiresAndReleases)
{
	sem_id sem = create_sem(2, "counting");
	ASSERT_GT(sem, 0);
	EXPECT_EQ(acquire_sem(sem), B_OK);
	// A relative timeout of 0 only tries: it takes a unit if there is one and otherwise reports
	// B_WOULD_BLOCK, not B_TIMED_OUT.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 0), B_WOULD_BLOCK);
	// The refused attempt must not be booked: 2 - 1 - 1 = 0, not -1.
	EXPECT_EQ(Count(sem), 0);
	EXPECT_EQ(release_sem_etc(sem, 3, 0), B_OK);
	EXPECT_EQ(Count(sem), 3);
	EXPECT_EQ(acquire_sem_etc(sem, 3, B_RELATIVE_TIMEOUT, 0), B_OK);
	EXPECT_EQ(Count(sem), 0);
	EXPECT_EQ(delete_sem(sem), B_OK);
}

TEST(Semaphore, ServesWaitersInArrivalOrder)
{
	sem_id sem = create_sem(0, "queue");
	Acquirer wantsThree{sem, 3};
	Acquirer wantsOne{sem, 1};
	thread_id first = Start(Acquirer::Run, &wantsThree);
	// Waiting here fixes the order of arrival: the first thread is queued before the second one
	// exists.
	wait_for_virtual_clock_idle();
	thread_id second = Start(Acquirer::Run, &wantsOne);
	wait_for_virtual_clock_idle();
	// A negative count is what the waiters still lack: 0 - 3 - 1 = -4.
	EXPECT_EQ(Count(sem), -4);

	// One unit would do for the second waiter, but it may not pass the first.
	EXPECT_EQ(release_sem(sem), B_OK);
	wait_for_virtual_clock_idle();
	EXPECT_EQ(State(first), B_THREAD_WAITING);
	EXPECT_EQ(State(second), B_THREAD_WAITING);

	// With the unit released before, these two make up the three that the first waiter asked for,
	// and nothing is left over for the second.
	EXPECT_EQ(release_sem_etc(sem, 2, 0), B_OK);
	EXPECT_EQ(Result(first), B_OK);
	EXPECT_EQ(State(second), B_THREAD_WAITING);
	EXPECT_EQ(release_sem(sem), B_OK);
	EXPECT_EQ(Result(second), B_OK);
	EXPECT_EQ(Count(sem), 0);
	delete_sem(sem);
}

TEST(Semaphore, DeleteWakesEveryWaiterAndLaterCallsFail)
{
	sem_id sem = create_sem(0, "doomed");
	// Three ways to wait: without a timeout, with one of 60 seconds that must not be what ends the
	// wait, and for more than one unit.
	Acquirer plain{sem};
	Acquirer timed{sem, 1, B_RELATIVE_TIMEOUT, 60'000'000};
	Acquirer greedy{sem, 5};
	thread_id waiters[] = {Start(Acquirer::Run, &plain), Start(Acquirer::Run, &timed),
		Start(Acquirer::Run, &greedy)};
	wait_for_virtual_clock_idle();
	for (thread_id waiter : waiters)
		EXPECT_EQ(State(waiter), B_THREAD_WAITING);

	EXPECT_EQ(delete_sem(sem), B_OK);
	for (thread_id waiter : waiters)
		EXPECT_EQ(Result(waiter), B_BAD_SEM_ID);

	int32 count = 0;
	EXPECT_EQ(acquire_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 1000), B_BAD_SEM_ID);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(get_sem_count(sem, &count), B_BAD_SEM_ID);
	EXPECT_EQ(delete_sem(sem), B_BAD_SEM_ID);

	// A stale id must not reach a semaphore made later.
	sem_id next = create_sem(1, "next");
	EXPECT_NE(next, sem);
	EXPECT_EQ(release_sem(sem), B_BAD_SEM_ID);
	EXPECT_EQ(Count(next), 1);
	delete_sem(next);
}

TEST(Semaphore, RejectsBadArguments)
{
	// One below the largest count, so a release of 2 would overflow although 2 is a valid number
	// to release.
	sem_id sem = create_sem(INT32_MAX - 1, "nearly full");
	int32 count = 0;
	const std::pair<const char*, std::function<status_t()>> cases[] = {
		{"negative count", [] { return create_sem(-1, "x"); }},
		{"acquire none", [&] { return acquire_sem_etc(sem, 0, 0, 0); }},
		{"release none", [&] { return release_sem_etc(sem, 0, 0); }},
		{"release negative", [&] { return release_sem_etc(sem, -3, 0); }},
		{"release past the largest count", [&] { return release_sem_etc(sem, 2, 0); }},
		{"count into nowhere", [&] { return get_sem_count(sem, nullptr); }},
		{"walk without cookie",
			[] {
				sem_info info;
				return get_next_sem_info(0, nullptr, &info);
			}},
	};
	for (const auto& [what, call] : cases)
		EXPECT_EQ(call(), B_BAD_VALUE) << what;
	// None of the refused calls may have changed the count on its way out.
	EXPECT_EQ(Count(sem), INT32_MAX - 1);

	// The extremes catch a lookup that calculates with an id before it checks the range.
	for (sem_id bad : {INT32_MIN, -1, 0, INT32_MAX}) {
		EXPECT_EQ(acquire_sem(bad), B_BAD_SEM_ID) << bad;
		EXPECT_EQ(release_sem(bad), B_BAD_SEM_ID) << bad;
		EXPECT_EQ(delete_sem(bad), B_BAD_SEM_ID) << bad;
		EXPECT_EQ(get_sem_count(bad, &count), B_BAD_SEM_ID) << bad;
	}
	delete_sem(sem);
}

TEST(Semaphore, WalkFindsNamesAndCounts)
{
	sem_id first = create_sem(3, "walk first");
	sem_id second = create_sem(0, "a name longer than the thirty-one characters kept");
	bool sawFirst = false;
	bool sawSecond = false;
	sem_info info;
	int32 cookie = 0;
	// The walk may meet semaphores that this test did not make, so it looks for its own two and
	// passes over the rest. The cookie starts at 0 and carries the position from call to call.
	while (get_next_sem_info(0, &cookie, &info) == B_OK) {
		if (info.sem == first) {
			sawFirst = true;
			EXPECT_STREQ(info.name, "walk first");
			EXPECT_EQ(info.count, 3);
		}
		if (info.sem == second) {
			sawSecond = true;
			// The name is cut so that the terminator still fits in the buffer.
			EXPECT_EQ(std::strlen(info.name), B_OS_NAME_LENGTH - 1);
		}
	}
	EXPECT_TRUE(sawFirst);
	EXPECT_TRUE(sawSecond);
	delete_sem(first);
	delete_sem(second);
}

TEST(Timeout, EndsAWaitThatNobodyServes)
{
	sem_id sem = create_sem(0, "empty");
	bigtime_t start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_RELATIVE_TIMEOUT, 2000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 2000);

	start = system_time();
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start + 2000), B_TIMED_OUT);
	EXPECT_GE(system_time() - start, 2000);

	// A deadline that has already passed reports B_TIMED_OUT, unlike the relative timeout of 0,
	// which reports B_WOULD_BLOCK.
	EXPECT_EQ(acquire_sem_etc(sem, 1, B_ABSOLUTE_TIMEOUT, start - 1), B_TIMED_OUT);
	// Each wait that timed out must give back what it had asked for, or the count would stay below
	// zero.
	EXPECT_EQ(Count(sem), 0);
	delete_sem(sem);
}

TEST(Timeout, ReleaseBeforeTheTimeoutWins)
{
	sem_id sem = create_sem(0, "served");
	Acquirer timed{sem, 1, B_RELATIVE_TIMEOUT, 60'000'000};
	thread_id waiter = Start(Acquirer::Run, &timed);
	// The thread must be blocked before the release. One that came later would find the unit
	// ready, and the end of a timed wait would go untested.
	wait_for_virtual_clock_idle();
	EXPECT_EQ(release_sem(sem), B_OK);
	EXPECT_EQ(Result(waiter), B_OK);
	EXPECT_EQ(Count(sem), 0);
	delete_sem(sem);
}

TEST(Snooze, SleepsAtLeastAsLongAsAsked)
{
	bigtime_t start = system_time();
	EXPECT_EQ(snooze(2000), B_OK);
	EXPECT_GE(system_time() - start, 2000);
	start = system_time();
	EXPECT_EQ(snooze_until(start + 2000, B_SYSTEM_TIMEBASE), B_OK);
	EXPECT_GE(system_time() - start, 2000);
	EXPECT_EQ(snooze(0), B_OK);
	EXPECT_EQ(snooze(-1), B_BAD_VALUE);
	// A deadline of 0 has long passed and would be no reason to refuse, so it is the time base
	// that is rejected here.
	EXPECT_EQ(snooze_until(0, 1), B_BAD_VALUE);
}

TEST(Snooze, ShowsTheThreadAsleep)
{
	// The sleep has to outlast the idle check and the query below, which must find the thread
	// still asleep.
	thread_id sleeper = Start([](void*) { return snooze(20'000); }, nullptr);
	wait_for_virtual_clock_idle();
	thread_info info;
	ASSERT_EQ(get_thread_info(sleeper, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_ASLEEP);
	// A sleeping thread waits for no semaphore, and -1 says so.
	EXPECT_EQ(info.sem, -1);
	EXPECT_EQ(Result(sleeper), B_OK);
}

// Notes that its thread ran and under which id. The plain self is read only after Result has
// joined the thread, which makes its value visible to the test.
struct Recorder {
	std::atomic<bool> ran = false;
	thread_id self = -1;

	static int32 Run(void* data)
	{
		auto* recorder = static_cast<Recorder*>(data);
		recorder->ran = true;
		recorder->self = find_thread(nullptr);
		return 42;
	}
};

TEST(Thread, RunsOnlyOnceResumedAndHandsBackItsResult)
{
	Recorder recorder;
	// A spawned thread stays suspended, so its name, priority and state can be checked before any
	// of its code runs.
	thread_id thread = spawn_thread(Recorder::Run, "recorder", B_DISPLAY_PRIORITY, &recorder);
	ASSERT_GT(thread, 0);
	thread_info info;
	ASSERT_EQ(get_thread_info(thread, &info), B_OK);
	EXPECT_EQ(info.state, B_THREAD_SUSPENDED);
	EXPECT_STREQ(info.name, "recorder");
	EXPECT_EQ(info.priority, B_DISPLAY_PRIORITY);
	EXPECT_EQ(find_thread("recorder"), thread);
	EXPECT_FALSE(recorder.ran);

	EXPECT_EQ(resume_thread(thread), B_OK);
	EXPECT_EQ(Result(thread), 42);
	EXPECT_TRUE(recorder.ran);
	EXPECT_EQ(recorder.self, thread);
	EXPECT_NE(find_thread(nullptr), thread);

	// Collected: the id is gone for good.
	status_t result = 0;
	EXPECT_EQ(wait_for_thread(thread, &result), B_BAD_THREAD_ID);
	EXPECT_EQ(find_thread("recorder"), B_NAME_NOT_FOUND);
}

TEST(Thread, WaitingForASuspendedThreadStartsIt)
{
	Recorder recorder;
	thread_id thread = spawn_thread(Recorder::Run, "never resumed", B_NORMAL_PRIORITY, &recorder);
	// Nothing has resumed the thread, so the wait inside Result must do it or would never return.
	EXPECT_EQ(Result(thread), 42);
	EXPECT_TRUE(recorder.ran);
}

TEST(Thread, EveryWaiterGetsTheResult)
{
	sem_id gate = create_sem(0, "gate");
	// Stays blocked on the gate until both joiners are waiting, so that both of them join a thread
	// that is still running.
	struct Target {
		sem_id gate;
		static int32 Run(void* data)
		{
			acquire_sem(static_cast<Target*>(data)->gate);
			return 7;
		}
	} target{gate};
	struct Joiner {
		thread_id target;
		static int32 Run(void* data)
		{
			status_t result = 0;
			status_t waited = wait_for_thread(static_cast<Joiner*>(data)->target, &result);
			// A failed wait is handed on as the joiner's own result, so it shows up in the
			// comparison with 7.
			return waited == B_OK ? result : waited;
		}
	};
	thread_id waited = Start(Target::Run, &target);
	Joiner joiner{waited};
	// Both joiners share one Joiner, which they only read.
	thread_id joiners[] = {Start(Joiner::Run, &joiner), Start(Joiner::Run, &joiner)};
	wait_for_virtual_clock_idle();
	for (thread_id id : joiners)
		EXPECT_EQ(State(id), B_THREAD_WAITING);
	release_sem(gate);
	for (thread_id id : joiners)
		EXPECT_EQ(Result(id), 7);
	delete_sem(gate);
}

TEST(Thread, RejectsBadIdsAndArguments)
{
	status_t result = 0;
	thread_info info;
	EXPECT_EQ(spawn_thread(nullptr, "no body", B_NORMAL_PRIORITY, nullptr), B_BAD_VALUE);
	for (thread_id bad : {INT32_MIN, -1, 0, INT32_MAX}) {
		EXPECT_EQ(resume_thread(bad), B_BAD_THREAD_ID) << bad;
		EXPECT_EQ(wait_for_thread(bad, &result), B_BAD_THREAD_ID) << bad;
		EXPECT_EQ(get_thread_info(bad, &info), B_BAD_THREAD_ID) << bad;
	}
	EXPECT_EQ(find_thread("no thread has this name"), B_NAME_NOT_FOUND);
	// The id is valid here, so it is the null pointer that is refused.
	EXPECT_EQ(get_thread_info(find_thread(nullptr), nullptr), B_BAD_VALUE);

	// A thread that waited for itself could never end, so the call must refuse instead of
	// blocking.
	thread_id self =
		Start([](void*) { return wait_for_thread(find_thread(nullptr), nullptr); }, nullptr);
	EXPECT_EQ(Result(self), B_NOT_ALLOWED);
}

TEST(Beep, IsCounted)
{
	// Other code in the process may have beeped already, so only the difference counts.
	uint32 before = beep_count();
	EXPECT_EQ(beep(), B_OK);
	EXPECT_EQ(beep_count(), before + 1);
}

TEST(VirtualClock, IsOffUntilSwitchedOn)
{
	EXPECT_FALSE(virtual_clock_in_use());
	// While the real clock runs, time cannot be moved by hand.
	EXPECT_EQ(advance_virtual_clock(1000), B_NOT_ALLOWED);
}

}  // namespace

// The virtual clock: the driver moves it, and after wait_for_virtual_clock_idle every thread it
// woke has done its work. A wake-up that was not counted at once shows here as a missing entry.
#include "Spawn.h"

#include <kernel/VirtualClock.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

class VirtualClockTest : public testing::Test {
protected:
	// Each test starts at time 0, whatever time the one before it reached.
	void SetUp() override { use_virtual_clock(0); }
};

TEST_F(VirtualClockTest, SystemTimeReadsIt)
{
	use_virtual_clock(1000);
	EXPECT_TRUE(virtual_clock_in_use());
	EXPECT_EQ(system_time(), 1000);
	EXPECT_EQ(advance_virtual_clock(500), B_OK);
	EXPECT_EQ(system_time(), 1500);
	// Advancing never turns the clock back, and the refused call leaves it at 1500. Only
	// use_virtual_clock can set an earlier time, as the end of this test does.
	EXPECT_EQ(advance_virtual_clock(-1), B_BAD_VALUE);
	EXPECT_EQ(advance_virtual_clock(0), B_OK);
	EXPECT_EQ(system_time(), 1500);
	use_virtual_clock(0);
	EXPECT_EQ(system_time(), 0);
}

// Notes the time at its start and after each snooze, and ends once that time has reached last. The
// vector has no lock: the driver may read it only after wait_for_virtual_clock_idle, when the
// thread is blocked or has ended.
struct Sleeper {
	bigtime_t period = 0;
	bigtime_t last = 0;
	std::vector<bigtime_t> wakes;

	static int32 Run(void* data)
	{
		auto* self = static_cast<Sleeper*>(data);
		for (;;) {
			self->wakes.push_back(system_time());
			if (self->wakes.back() >= self->last)
				return B_OK;
			snooze(self->period);
		}
	}
};

TEST_F(VirtualClockTest, SleepersHaveRunWhenTheDriverLooks)
{
	Sleeper fast{100, 600, {}};
	Sleeper slow{250, 600, {}};
	thread_id threads[] = {Start(Sleeper::Run, &fast), Start(Sleeper::Run, &slow)};
	wait_for_virtual_clock_idle();

	// A deadline is reached, not passed; a long step wakes a sleeper once, late.
	const struct {
		bigtime_t step;
		std::vector<bigtime_t> fast;
		std::vector<bigtime_t> slow;
	} steps[] = {
		{50, {0}, {0}},
		{50, {0, 100}, {0}},
		{100, {0, 100, 200}, {0}},
		{60, {0, 100, 200}, {0, 260}},
		{40, {0, 100, 200, 300}, {0, 260}},
		{300, {0, 100, 200, 300, 600}, {0, 260, 600}},
	};
	// The steps lead to the times 50, 100, 200, 260, 300 and 600. The slow sleeper is due at 250,
	// wakes at 260 and is next due at 510. The last step passes the fast one's deadline at 400,
	// yet it wakes once, at 600, and both then end.
	for (const auto& step : steps) {
		ASSERT_EQ(advance_virtual_clock(step.step), B_OK);
		wait_for_virtual_clock_idle();
		EXPECT_EQ(fast.wakes, step.fast) << "at " << system_time();
		EXPECT_EQ(slow.wakes, step.slow) << "at " << system_time();
	}
	for (thread_id thread : threads)
		EXPECT_EQ(Result(thread), B_OK);
}

TEST_F(VirtualClockTest, AReleasedWaiterHasRunWhenTheDriverLooks)
{
	struct Counter {
		sem_id sem;
		int32 passes = 0;
		static int32 Run(void* data)
		{
			auto* self = static_cast<Counter*>(data);
			while (acquire_sem(self->sem) == B_OK)
				self->passes++;
			return self->passes;
		}
	} counter{create_sem(0, "passes")};
	thread_id thread = Start(Counter::Run, &counter);
	// After each release the thread must have counted the pass and be blocked again before the
	// driver looks, twenty times in a row.
	for (int32 pass = 1; pass <= 20; pass++) {
		release_sem(counter.sem);
		wait_for_virtual_clock_idle();
		EXPECT_EQ(counter.passes, pass);
	}
	// The delete makes acquire_sem fail, which ends the loop and hands back the passes counted.
	delete_sem(counter.sem);
	EXPECT_EQ(Result(thread), 20);
}

// Global because the waits below are plain thread functions: their lambdas cannot capture, and
// they get no data.
sem_id gNeverReleased = -1;

TEST_F(VirtualClockTest, TimedWaitsEndWhenTheClockReachesTheirDeadline)
{
	gNeverReleased = create_sem(0, "never released");
	const struct {
		const char* what;
		thread_func wait;
		status_t result;
	} cases[] = {
		{"snooze", [](void*) { return snooze(1000); }, B_OK},
		{"snooze_until", [](void*) { return snooze_until(1000, B_SYSTEM_TIMEBASE); }, B_OK},
		{"relative timeout",
			[](void*) { return acquire_sem_etc(gNeverReleased, 1, B_RELATIVE_TIMEOUT, 1000); },
			B_TIMED_OUT},
		{"absolute timeout",
			[](void*) { return acquire_sem_etc(gNeverReleased, 1, B_ABSOLUTE_TIMEOUT, 1000); },
			B_TIMED_OUT},
	};
	for (const auto& test : cases) {
		// Starting again from 0 puts the deadline of every case at 1000, whether it is relative or
		// absolute.
		use_virtual_clock(0);
		thread_id thread = Start(test.wait, nullptr);
		wait_for_virtual_clock_idle();
		advance_virtual_clock(999);
		wait_for_virtual_clock_idle();
		// One microsecond short of the deadline, the thread must still exist and be blocked. Its
		// state depends on the kind of wait, so the test asks only that it is not running.
		EXPECT_NE(State(thread), B_THREAD_RUNNING) << test.what;
		advance_virtual_clock(1);
		wait_for_virtual_clock_idle();
		thread_info info;
		// An ended thread has no info any more, but its result stays until someone collects it, as
		// the next line does.
		EXPECT_EQ(get_thread_info(thread, &info), B_BAD_THREAD_ID) << test.what << " has not ended";
		EXPECT_EQ(Result(thread), test.result) << test.what;
	}
	delete_sem(gNeverReleased);
}

int32 SleepThenFive(void*)
{
	snooze(100);
	return 5;
}

TEST_F(VirtualClockTest, AThreadWaitingForAnotherCountsAsBlocked)
{
	thread_id sleeper = Start(SleepThenFive, nullptr);
	struct Joiner {
		thread_id target;
		static int32 Run(void* data)
		{
			status_t result = 0;
			wait_for_thread(static_cast<Joiner*>(data)->target, &result);
			return result + 1;
		}
	} joiner{sleeper};
	thread_id waiting = Start(Joiner::Run, &joiner);
	// The joiner must count as blocked while it waits for the sleeper, or the clock would never
	// seem idle.
	wait_for_virtual_clock_idle();
	EXPECT_EQ(State(waiting), B_THREAD_WAITING);
	EXPECT_EQ(State(sleeper), B_THREAD_ASLEEP);

	advance_virtual_clock(100);
	// Two things must happen before this returns: the sleeper ends, and the joiner it wakes ends
	// too, with 5 + 1 = 6.
	wait_for_virtual_clock_idle();
	thread_info info;
	EXPECT_EQ(get_thread_info(waiting, &info), B_BAD_THREAD_ID) << "the joiner has not ended";
	EXPECT_EQ(Result(waiting), 6);
}

TEST_F(VirtualClockTest, ASpawnedThreadMayWaitForTheOthers)
{
	struct Driver {
		thread_id sleeper = -1;
		static int32 Run(void* data)
		{
			auto* self = static_cast<Driver*>(data);
			self->sleeper = Start(SleepThenFive, nullptr);
			// The calling thread must not count itself as busy here, or it would wait for itself.
			wait_for_virtual_clock_idle();
			return State(self->sleeper);
		}
	} driver;
	thread_id thread = Start(Driver::Run, &driver);
	EXPECT_EQ(Result(thread), B_THREAD_ASLEEP);
	// The sleeper's deadline is at 100, so without this step the join below would never return.
	advance_virtual_clock(100);
	EXPECT_EQ(Result(driver.sleeper), 5);
}

}  // namespace

#pragma once

#include <support/SupportDefs.h>

// A clock that only moves when the driver moves it, for runs that must repeat exactly.
//
// While it is in use, system_time() reads it, and snooze, snooze_until and semaphore timeouts wait
// until it reaches their deadline. The driver advances it and then waits until the threads it woke
// have run and blocked again, so every run interleaves them the same way:
//
//	advance_virtual_clock(tick);
//	wait_for_virtual_clock_idle();
//	// now every spawned thread is asleep, waiting or ended
//
// Only threads made with spawn_thread are accounted for. A thread that blocks on anything other
// than these kernel calls (a std::mutex, a pipe) counts as running and keeps the clock busy.

// Switches the clock on at `start` microseconds, or sets it back to `start`. Call it before the
// threads that are to sleep on it go to sleep.
void use_virtual_clock(bigtime_t start);
bool virtual_clock_in_use();

// B_NOT_ALLOWED when the clock is not in use, B_BAD_VALUE for a negative step. Every thread whose
// deadline the clock reaches counts as running before this returns.
status_t advance_virtual_clock(bigtime_t step);

// Returns once every thread spawned with spawn_thread, other than the caller, is suspended,
// asleep, waiting on a semaphore or a thread, or has ended. Works on either clock.
void wait_for_virtual_clock_idle();

#pragma once

#include <support/SupportDefs.h>

typedef int32 (*thread_func)(void* data);

enum : int32 {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_PRIORITY = 120,
};

enum : uint32 {
	B_RELATIVE_TIMEOUT = 0x8,
	B_ABSOLUTE_TIMEOUT = 0x10,
};

inline constexpr bigtime_t B_INFINITE_TIMEOUT = INT64_MAX;
inline constexpr size_t B_OS_NAME_LENGTH = 32;

enum thread_state : int32 {
	B_THREAD_RUNNING = 1,
	B_THREAD_READY,
	B_THREAD_RECEIVING,
	B_THREAD_ASLEEP,     // in snooze
	B_THREAD_SUSPENDED,  // spawned, not yet resumed
	B_THREAD_WAITING,    // on a semaphore or in wait_for_thread
};

struct thread_info {
	thread_id thread = -1;
	char name[B_OS_NAME_LENGTH] = {};
	int32 priority = 0;
	thread_state state = B_THREAD_SUSPENDED;
	sem_id sem = -1;  // the semaphore it waits on, else -1
};

struct sem_info {
	sem_id sem = -1;
	char name[B_OS_NAME_LENGTH] = {};
	int32 count = 0;  // less the counts that waiters ask for, so negative while threads wait
};

// Threads: spawned suspended, started by resume_thread, joined by wait_for_thread.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
status_t wait_for_thread(thread_id thread, status_t* exitValue);
thread_id find_thread(const char* name);  // nullptr: the calling thread
// A thread that has ended is no longer found, though wait_for_thread still collects its result.
status_t get_thread_info(thread_id thread, thread_info* info);

// Counting semaphores. Deleting one wakes every waiter with B_BAD_SEM_ID; later calls fail.
// Ids are never reused in a process. Waiters are served in the order they came; a timeout of 0
// with B_RELATIVE_TIMEOUT gives B_WOULD_BLOCK instead of waiting.
sem_id create_sem(int32 count, const char* name);
status_t delete_sem(sem_id sem);
status_t acquire_sem(sem_id sem);
status_t acquire_sem_etc(sem_id sem, int32 count, uint32 flags, bigtime_t timeout);
status_t release_sem(sem_id sem);
status_t release_sem_etc(sem_id sem, int32 count, uint32 flags);
status_t get_sem_count(sem_id sem, int32* count);
// Walks the semaphores in the order they were made; start with *cookie 0. `team` is ignored: the
// process is the only team.
status_t get_next_sem_info(int32 team, int32* cookie, sem_info* info);

// Monotonic microseconds. Under the virtual clock (kernel/VirtualClock.h) it reads that clock.
bigtime_t system_time();
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);

enum { B_SYSTEM_TIMEBASE = 0 };

status_t beep();

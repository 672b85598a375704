// The kernel kit: threads, semaphores and both clocks. Everything lives in one table under one
// lock, so that whoever ends a wait also marks the waiter as running in the same step; the
// virtual clock's promise (a thread woken before wait_for_virtual_clock_idle is seen running)
// rests on that.
#include <kernel/OS.h>
#include <kernel/VirtualClock.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

struct Thread;
struct Wait;

// A wait's place in one list. `linked` is needed because the sole member of a list has no
// neighbours either, and would look like one that is in no list.
struct Links {
	Wait* previous = nullptr;
	Wait* next = nullptr;
	bool linked = false;
};

// Each wait may lie in a queue (a semaphore's or a joined thread's) and among the sleepers.
enum ListKind { kQueued = 0, kSleeping = 1 };

// Waits in order, threaded through the waits themselves: blocking allocates nothing.
template <ListKind kind> class WaitList {
public:
	class Iterator {
	public:
		explicit Iterator(Wait* at) : at(at) {}
		Wait* operator*() const { return at; }
		// Moves on before handing back the old position, so a loop can remove the wait it has just
		// taken and still go on.
		Iterator operator++(int)
		{
			Iterator before = *this;
			at = Next(at);
			return before;
		}
		Iterator& operator++()
		{
			at = Next(at);
			return *this;
		}
		bool operator!=(const Iterator& other) const { return at != other.at; }

	private:
		Wait* at;
	};

	bool empty() const { return first == nullptr; }
	Wait* front() const { return first; }
	Iterator begin() const { return Iterator(first); }
	Iterator end() const { return Iterator(nullptr); }
	// The wait must not already be in a list of this kind, since its links are overwritten.
	void push_back(Wait* wait);
	// Does nothing when `wait` is not in a list.
	void remove(Wait* wait);

private:
	static Wait* Next(Wait* wait);

	Wait* first = nullptr;
	Wait* last = nullptr;
};

// One blocked call, on the blocked caller's stack. Whoever ends it does so under the kernel lock.
struct Wait {
	thread_state state = B_THREAD_WAITING;
	sem_id sem = -1;
	int32 count = 0;
	// A point in time and not a duration, on whichever clock is in use when the wait blocks.
	bigtime_t deadline = B_INFINITE_TIMEOUT;
	// What the caller gets when the deadline passes; sleeping sets B_OK, because for it that is
	// success.
	status_t timeoutResult = B_TIMED_OUT;
	WaitList<kQueued>* queue = nullptr;  // the semaphore's or the joined thread's waiters
	Thread* thread = nullptr;            // null for threads the kernel did not spawn
	bool onVirtualClock = false;
	// The condition variable can wake without cause, so the waiter believes this flag and not the
	// wake-up.
	bool done = false;
	status_t result = B_OK;
	std::condition_variable wake;
	Links links[2];  // by ListKind
};

// Defined down here because it reads a member of Wait, which is incomplete where the list is
// declared.
template <ListKind kind> Wait* WaitList<kind>::Next(Wait* wait)
{
	return wait->links[kind].next;
}

template <ListKind kind> void WaitList<kind>::push_back(Wait* wait)
{
	Links& link = wait->links[kind];
	link.previous = last;
	link.next = nullptr;
	link.linked = true;
	if (last != nullptr)
		last->links[kind].next = wait;
	else
		first = wait;
	last = wait;
}

template <ListKind kind> void WaitList<kind>::remove(Wait* wait)
{
	Links& link = wait->links[kind];
	if (!link.linked)
		return;
	if (link.previous != nullptr)
		link.previous->links[kind].next = link.next;
	else
		first = link.next;
	if (link.next != nullptr)
		link.next->links[kind].previous = link.previous;
	else
		last = link.previous;
	// Clears the links, so that removing the same wait again does nothing.
	link = Links();
}

using QueuedWaits = WaitList<kQueued>;

// Shared by the table, the running thread and those waiting for it, so it outlives its removal
// from the table for as long as one of them needs it.
struct Thread {
	thread_id id = -1;
	std::string name;
	int32 priority = 0;
	thread_func function = nullptr;
	void* data = nullptr;
	thread_state state = B_THREAD_SUSPENDED;
	sem_id sem = -1;
	// An ended thread stays in the table with its result until wait_for_thread collects it.
	bool ended = false;
	status_t result = B_OK;
	QueuedWaits joiners;
	std::thread thread;
};

// `count` holds the units free to take and does not go below zero; demand that cannot be met shows
// in `waiters`, served in order of arrival.
struct Semaphore {
	std::string name;
	int32 count = 0;
	QueuedWaits waiters;
};

bigtime_t RealTime()
{
	return std::chrono::duration_cast<std::chrono::microseconds>(
		std::chrono::steady_clock::now().time_since_epoch())
		.count();
}

bigtime_t SaturatingAdd(bigtime_t a, bigtime_t b)
{
	// Compares before adding, so that nothing overflows: with `a` 5 below the limit and `b` 10,
	// the result is the limit itself, which means no deadline. Expects `a` not to be negative.
	return b > B_INFINITE_TIMEOUT - a ? B_INFINITE_TIMEOUT : a + b;
}

void CopyName(char (&to)[B_OS_NAME_LENGTH], const std::string& from)
{
	// Leaves room for the terminator, so a longer name is cut.
	size_t length = std::min(from.size(), B_OS_NAME_LENGTH - 1);
	std::memcpy(to, from.data(), length);
	to[length] = '\0';
}

class Kernel {
public:
	std::mutex lock;
	std::map<thread_id, std::shared_ptr<Thread>> threads;
	std::map<sem_id, Semaphore> sems;
	thread_id lastThread = 0;
	sem_id lastSem = 0;

	// Spawned threads that are neither suspended, blocked nor ended.
	int32 running = 0;
	// Notified when a thread blocks or ends, the two moments at which `running` goes down.
	std::condition_variable idle;

	// Atomic, along with the time below, because system_time() reads them without the lock.
	std::atomic<bool> virtualClock = false;
	std::atomic<bigtime_t> virtualNow = 0;
	WaitList<kSleeping> sleepers;  // waits with a deadline on the virtual clock

	static Kernel& Get()
	{
		// Never destroyed: threads nobody waited for may still use it while the process exits.
		static Kernel* kernel = new Kernel;
		return *kernel;
	}

	bigtime_t Now() const { return virtualClock ? virtualNow.load() : RealTime(); }

	// Ends `wait` with `result` and counts its thread as running from this moment.
	void Finish(Wait& wait, status_t result)
	{
		wait.done = true;
		wait.result = result;
		if (wait.queue != nullptr)
			wait.queue->remove(&wait);
		if (wait.onVirtualClock)
			sleepers.remove(&wait);
		// Threads the kernel did not spawn have no entry and are not counted in `running`.
		if (wait.thread != nullptr) {
			wait.thread->state = B_THREAD_RUNNING;
			wait.thread->sem = -1;
			running++;
		}
		// Notified with the lock held: the wait lives on the waiter's stack and may be gone as
		// soon as the waiter can take the lock and return.
		wait.wake.notify_one();
	}

	// Blocks the caller on `wait`, queued on `queue`, until it is finished or its deadline is
	// reached. Called with the lock held.
	status_t Block(std::unique_lock<std::mutex>& held, Wait& wait, QueuedWaits* queue);

	// Starts the suspended `thread`; B_NO_MORE_THREADS when the system has no thread to give.
	status_t Launch(const std::shared_ptr<Thread>& thread);
	// Serves strictly from the front. With 3 units and waiters for 2, 2 and 1, the first takes 2
	// and the loop stops at the second; the third waits too, although 1 unit is left, so small
	// requests cannot starve a large one. Finish takes the front waiter off the queue, which moves
	// the loop on.
	void Grant(Semaphore& sem)
	{
		while (!sem.waiters.empty() && sem.waiters.front()->count <= sem.count) {
			sem.count -= sem.waiters.front()->count;
			Finish(*sem.waiters.front(), B_OK);
		}
	}
};

// Set at the start of each spawned thread; null on others, such as the main thread.
thread_local Thread* currentThread = nullptr;
// Given out by find_thread on first use; negative until then.
thread_local thread_id unspawnedId = -1;

status_t Kernel::Block(std::unique_lock<std::mutex>& held, Wait& wait, QueuedWaits* queue)
{
	// A deadline that has already passed ends the call before it is queued or counted as blocked.
	if (wait.deadline <= Now())
		return wait.timeoutResult;
	wait.queue = queue;
	if (queue != nullptr)
		queue->push_back(&wait);
	wait.thread = currentThread;
	if (wait.thread != nullptr) {
		wait.thread->state = wait.state;
		wait.thread->sem = wait.sem;
		// From here until Finish the thread does not count as running, so a waiter for idleness
		// may have to be woken.
		running--;
		idle.notify_all();
	}
	if (wait.deadline == B_INFINITE_TIMEOUT) {
		wait.wake.wait(held, [&] { return wait.done; });
	} else if (virtualClock) {
		// No timer runs here: the wait ends by Finish, either from whoever serves the queue or
		// from advance_virtual_clock once the deadline is reached.
		wait.onVirtualClock = true;
		sleepers.push_back(&wait);
		wait.wake.wait(held, [&] { return wait.done; });
	} else {
		// Far deadlines are cut where steady_clock's nanoseconds would overflow.
		auto until = std::chrono::steady_clock::time_point(
			std::chrono::microseconds(std::min(wait.deadline, B_INFINITE_TIMEOUT / 1000)));
		while (!wait.done) {
			// A release may come just as the time runs out. If it has set `done` by the time the
			// lock is held again, its result stands; otherwise the waiter finishes itself, which
			// also takes it off the queue.
			if (wait.wake.wait_until(held, until) == std::cv_status::timeout && !wait.done)
				Finish(wait, wait.timeoutResult);
		}
	}
	return wait.result;
}

// Called with the lock held. The new thread may start at once, but its bookkeeping at the end
// needs the lock, so the counts below are in place before it can lower them.
status_t Kernel::Launch(const std::shared_ptr<Thread>& thread)
{
	try {
		// Captures the shared pointer by value, so the entry stays alive while the function runs,
		// even after it has left the table.
		thread->thread = std::thread([this, thread] {
			currentThread = thread.get();
			std::string shortName = thread->name.substr(0, 15);  // the longest name Linux keeps
			pthread_setname_np(pthread_self(), shortName.c_str());
			status_t result = thread->function(thread->data);
			std::lock_guard<std::mutex> guard(lock);
			thread->ended = true;
			thread->result = result;
			// Ending, lowering the count and waking the joiners happen under one hold of the lock,
			// so nobody sees the count between this thread's end and its joiners being counted as
			// running.
			running--;
			while (!thread->joiners.empty())
				Finish(*thread->joiners.front(), B_OK);
			idle.notify_all();
		});
	} catch (const std::system_error&) {
		// The state is still suspended, so the thread can be resumed again later.
		return B_NO_MORE_THREADS;
	}
	thread->state = B_THREAD_RUNNING;
	running++;
	return B_OK;
}

// Looks up a thread that has not ended.
std::shared_ptr<Thread> FindLive(Kernel& kernel, thread_id id)
{
	// An ended thread that nobody has collected yet is treated like an unknown id.
	auto found = kernel.threads.find(id);
	return found == kernel.threads.end() || found->second->ended ? nullptr : found->second;
}

Semaphore* FindSem(Kernel& kernel, sem_id id)
{
	// The pointer stays valid while other semaphores come and go, as std::map does not move its
	// elements, but not past the deletion of this one.
	auto found = kernel.sems.find(id);
	return found == kernel.sems.end() ? nullptr : &found->second;
}

}  // namespace

thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == nullptr)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	// Ids count up and are not reused, so spawning fails once they run out.
	if (kernel.lastThread == INT32_MAX)
		return B_NO_MORE_THREADS;
	auto thread = std::make_shared<Thread>();
	thread->id = ++kernel.lastThread;
	thread->name = name != nullptr ? name : "";
	thread->priority = priority;
	thread->function = function;
	thread->data = data;
	// The entry is recorded as suspended; no system thread exists until resume_thread or
	// wait_for_thread launches it.
	kernel.threads[thread->id] = thread;
	return thread->id;
}

status_t resume_thread(thread_id id)
{
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	std::shared_ptr<Thread> thread = FindLive(kernel, id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	// Resuming a thread that already runs or is blocked changes nothing and succeeds.
	return thread->state == B_THREAD_SUSPENDED ? kernel.Launch(thread) : B_OK;
}

status_t wait_for_thread(thread_id id, status_t* exitValue)
{
	Kernel& kernel = Kernel::Get();
	std::unique_lock<std::mutex> held(kernel.lock);
	// Looks in the table directly and not through FindLive, because a thread that has ended still
	// has a result to collect.
	auto found = kernel.threads.find(id);
	if (found == kernel.threads.end())
		return B_BAD_THREAD_ID;
	std::shared_ptr<Thread> thread = found->second;
	// A thread waiting for itself would never wake.
	if (thread.get() == currentThread)
		return B_NOT_ALLOWED;
	// A thread that was never resumed would never end.
	if (thread->state == B_THREAD_SUSPENDED) {
		status_t launched = kernel.Launch(thread);
		if (launched != B_OK)
			return launched;
	}
	// The wait has no deadline, so it returns when the thread ends and queues the caller as a
	// joiner. The shared pointer keeps the entry readable even if another waiter erases it first.
	if (!thread->ended) {
		Wait wait;
		kernel.Block(held, wait, &thread->joiners);
	}
	if (exitValue != nullptr)
		*exitValue = thread->result;
	// Of several waiters, the first to get here collects the thread.
	if (kernel.threads.erase(id) == 1) {
		// Moved out and joined with the lock released, so that other threads are not held up while
		// the system thread winds down. Later waiters find the id gone from the table and skip
		// this.
		std::thread ended = std::move(thread->thread);
		held.unlock();
		ended.join();
	}
	return B_OK;
}

thread_id find_thread(const char* name)
{
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	if (name == nullptr) {
		if (currentThread != nullptr)
			return currentThread->id;
		// The id comes from the same counter as spawned threads but gets no table entry, so
		// get_thread_info and wait_for_thread do not know it.
		if (unspawnedId < 0) {
			if (kernel.lastThread == INT32_MAX)
				return B_NO_MORE_THREADS;
			unspawnedId = ++kernel.lastThread;
		}
		return unspawnedId;
	}
	// The table is ordered by id, so of several live threads with the same name the earliest
	// spawned is found.
	for (const auto& [id, thread] : kernel.threads) {
		if (!thread->ended && thread->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t get_thread_info(thread_id id, thread_info* info)
{
	if (info == nullptr)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	std::shared_ptr<Thread> thread = FindLive(kernel, id);
	if (thread == nullptr)
		return B_BAD_THREAD_ID;
	info->thread = thread->id;
	CopyName(info->name, thread->name);
	info->priority = thread->priority;
	info->state = thread->state;
	info->sem = thread->sem;
	return B_OK;
}

sem_id create_sem(int32 count, const char* name)
{
	if (count < 0)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	if (kernel.lastSem == INT32_MAX)
		return B_NO_MORE_SEMS;
	// Ids start at 1, which leaves 0 as the cookie that starts get_next_sem_info.
	Semaphore& sem = kernel.sems[++kernel.lastSem];
	sem.name = name != nullptr ? name : "";
	sem.count = count;
	return kernel.lastSem;
}

status_t delete_sem(sem_id id)
{
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	Semaphore* sem = FindSem(kernel, id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	// Waiters must be off the queue before the semaphore is erased, as the queue lives inside it.
	// They return B_BAD_SEM_ID and do not touch it again.
	while (!sem->waiters.empty())
		kernel.Finish(*sem->waiters.front(), B_BAD_SEM_ID);
	kernel.sems.erase(id);
	return B_OK;
}

status_t acquire_sem(sem_id sem)
{
	// With neither timeout flag set the wait keeps its infinite deadline, so the last argument
	// does not matter.
	return acquire_sem_etc(sem, 1, 0, 0);
}

status_t acquire_sem_etc(sem_id id, int32 count, uint32 flags, bigtime_t timeout)
{
	if (count < 1)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::unique_lock<std::mutex> held(kernel.lock);
	Semaphore* sem = FindSem(kernel, id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	// Units are taken directly only when nobody is waiting; otherwise a newcomer would overtake
	// those in the queue.
	if (sem->waiters.empty() && sem->count >= count) {
		sem->count -= count;
		return B_OK;
	}
	Wait wait;
	wait.sem = id;
	wait.count = count;
	// A relative timeout of zero or less is a plain attempt and gives B_WOULD_BLOCK, whereas an
	// absolute one that has passed gives B_TIMED_OUT from Block.
	if ((flags & B_RELATIVE_TIMEOUT) != 0) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		wait.deadline = SaturatingAdd(kernel.Now(), timeout);
	} else if ((flags & B_ABSOLUTE_TIMEOUT) != 0) {
		wait.deadline = timeout;
	}
	return kernel.Block(held, wait, &sem->waiters);
}

status_t release_sem(sem_id sem)
{
	return release_sem_etc(sem, 1, 0);
}

status_t release_sem_etc(sem_id id, int32 count, uint32 flags)
{
	if (count < 1)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	Semaphore* sem = FindSem(kernel, id);
	if (sem == nullptr)
		return B_BAD_SEM_ID;
	// Written as a subtraction because the sum itself could overflow.
	if (count > INT32_MAX - sem->count)
		return B_BAD_VALUE;
	sem->count += count;
	// The units are added first and then handed to the waiters in order; what they do not take
	// remains for later callers.
	kernel.Grant(*sem);
	return B_OK;
}

status_t get_sem_count(sem_id id, int32* count)
{
	if (count == nullptr)
		return B_BAD_VALUE;
	if (id < 1)
		return B_BAD_SEM_ID;
	sem_info info;
	// The lookup returns the first id above the cookie, so id - 1 finds the id itself if it
	// exists. If 5 is gone and 6 exists, asking for 5 yields 6, which the comparison rejects.
	int32 cookie = id - 1;
	if (get_next_sem_info(0, &cookie, &info) != B_OK || info.sem != id)
		return B_BAD_SEM_ID;
	*count = info.count;
	return B_OK;
}

status_t get_next_sem_info(int32 team, int32* cookie, sem_info* info)
{
	if (cookie == nullptr || info == nullptr)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	auto next = kernel.sems.upper_bound(*cookie);
	if (next == kernel.sems.end())
		return B_BAD_VALUE;
	const Semaphore& sem = next->second;
	// Waiting demand is subtracted, so a negative result tells how much is wanted: 1 unit with
	// waiters for 2 and 3 gives -4. The sum is kept in 64 bits and clamped on the way out, since
	// many large requests could exceed 32.
	int64 count = sem.count;
	for (const Wait* wait : sem.waiters)
		count -= wait->count;
	*cookie = next->first;
	info->sem = next->first;
	CopyName(info->name, sem.name);
	info->count = int32(std::max<int64>(count, INT32_MIN));
	return B_OK;
}

bigtime_t system_time()
{
	return Kernel::Get().Now();
}

status_t snooze(bigtime_t microseconds)
{
	if (microseconds < 0)
		return B_BAD_VALUE;
	return snooze_until(SaturatingAdd(system_time(), microseconds), B_SYSTEM_TIMEBASE);
}

status_t snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	Kernel& kernel = Kernel::Get();
	std::unique_lock<std::mutex> held(kernel.lock);
	Wait wait;
	wait.state = B_THREAD_ASLEEP;
	wait.deadline = time;
	// Reaching the deadline is the normal end of a sleep, and with no queue nothing else ends it.
	wait.timeoutResult = B_OK;
	return kernel.Block(held, wait, nullptr);
}

status_t beep()
{
	// Writes the bell just to a terminal, so that redirected error output gets no stray control
	// character.
	if (isatty(STDERR_FILENO) == 1)
		(void)!write(STDERR_FILENO, "\a", 1);
	return B_OK;
}

void use_virtual_clock(bigtime_t start)
{
	Kernel& kernel = Kernel::Get();
	std::lock_guard<std::mutex> guard(kernel.lock);
	// The time is set before the switch, because Now() reads both without the lock and must not
	// see the virtual clock with an old time. Waits already blocked on the real clock stay on it.
	kernel.virtualNow = start;
	kernel.virtualClock = true;
}

bool virtual_clock_in_use()
{
	return Kernel::Get().virtualClock;
}

status_t advance_virtual_clock(bigtime_t step)
{
	Kernel& kernel = Kernel::Get();
	if (!kernel.virtualClock)
		return B_NOT_ALLOWED;
	if (step < 0)
		return B_BAD_VALUE;
	std::lock_guard<std::mutex> guard(kernel.lock);
	bigtime_t now = SaturatingAdd(kernel.virtualNow, step);
	kernel.virtualNow = now;
	for (auto next = kernel.sleepers.begin(); next != kernel.sleepers.end();) {
		// Steps past the wait before Finish unlinks it. A deadline equal to the new time counts as
		// reached, so a sleep of 10 ends after a step of 10.
		Wait* wait = *next++;
		if (wait->deadline <= now)
			kernel.Finish(*wait, wait->timeoutResult);
	}
	return B_OK;
}

void wait_for_virtual_clock_idle()
{
	Kernel& kernel = Kernel::Get();
	std::unique_lock<std::mutex> held(kernel.lock);
	// A spawned caller is itself running, so it waits for a count of 1; a caller from outside
	// waits for 0.
	int32 self = currentThread != nullptr ? 1 : 0;
	kernel.idle.wait(held, [&] { return kernel.running == self; });
}

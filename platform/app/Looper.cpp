#include <app/Looper.h>

#include <app/Activity.h>
#include <app/AppDefs.h>
#include <app/Message.h>
#include <kernel/OS.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Loopers run on std::thread rather than spawn_thread: the virtual clock must not count window
// threads among the sleepers it waits for. The kernel still gives such threads their ids.
thread_local thread_id currentThreadId = -1;

thread_id CurrentThread()
{
	if (currentThreadId < 0)
		currentThreadId = find_thread(nullptr);
	return currentThreadId;
}

// The recursive lock. It is shared with messengers, which may be waiting for it while the looper
// is deleted: those waiters then fail instead of touching freed memory.
struct LockCore {
	std::mutex mutex;
	std::condition_variable released;
	thread_id owner = -1;
	int32 count = 0;
	bool dead = false;

	status_t Acquire(bigtime_t timeout)
	{
		std::unique_lock<std::mutex> lock(mutex);
		if (dead)
			return B_BAD_VALUE;
		thread_id self = CurrentThread();
		if (owner == self) {
			count++;
			return B_OK;
		}
		auto free = [this] { return dead || count == 0; };
		if (timeout < 0)
			released.wait(lock, free);
		else if (!released.wait_for(lock, std::chrono::microseconds(timeout), free))
			return B_TIMED_OUT;
		if (dead)
			return B_BAD_VALUE;
		owner = self;
		count = 1;
		return B_OK;
	}

	// Both notify under the mutex: the thread woken may delete the looper, and this with it,
	// as soon as it holds the lock.
	void Release()
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (owner != CurrentThread() || count == 0 || --count > 0)
			return;
		owner = -1;
		released.notify_one();
	}

	// Gives up every count the calling thread holds and returns how many there were.
	int32 ReleaseAll()
	{
		std::lock_guard<std::mutex> lock(mutex);
		if (owner != CurrentThread() || count == 0)
			return 0;
		const int32 held = count;
		count = 0;
		owner = -1;
		released.notify_one();
		return held;
	}

	// Takes the lock back with the counts ReleaseAll gave up.
	void Reacquire(int32 held)
	{
		if (held > 0 && Acquire(-1) == B_OK) {
			std::lock_guard<std::mutex> lock(mutex);
			count = held;
		}
	}

	void Kill()
	{
		std::lock_guard<std::mutex> lock(mutex);
		dead = true;
		released.notify_all();
	}
};

struct Envelope {
	std::unique_ptr<BMessage> message;
	int32 handlerToken;
};

// Never destroyed, like the loopers' threads, which may outlive the statics of the process.
std::mutex& registryMutex = *new std::mutex;
std::map<int32, BLooper*>& registry = *new std::map<int32, BLooper*>;
int32 nextLooperToken = 1;

thread_local BLooper* loopingLooper = nullptr;

// Loopers between Quit and the end of their destructor: not quiet yet, since their
// destructors may still run code of a module that the caller is about to unload.
std::atomic<int32> quitting{0};

}  // namespace

struct BLooper::State {
	int32 token = 0;
	std::shared_ptr<LockCore> lock = std::make_shared<LockCore>();

	// Guarded by queueMutex.
	std::mutex queueMutex;
	std::condition_variable queueChanged;
	std::deque<Envelope> queue;
	bool quitRequested = false;
	bool quitByOtherThread = false;
	// The loop has ended and its thread deletes the looper once it holds the lock. Decided under
	// queueMutex, so that exactly one side, the thread or a Quit from elsewhere, deletes it.
	bool deletingItself = false;
	bool handling = false;
	bool waitingOutside = false;
	std::function<void()> endWait;  // while waitingOutside
	bool countedQuitting = false;
	bool running = false;
	std::vector<BHandler*> handlers;

	std::thread thread;
	thread_id threadId = -1;
	BMessage* current = nullptr;
};

BLooper::BLooper(const char* name) : BHandler(name), state(std::make_unique<State>())
{
	{
		std::lock_guard<std::mutex> lock(registryMutex);
		state->token = nextLooperToken++;
		registry[state->token] = this;
	}
	AddHandler(this);
	// A new looper is locked by its creator until Run.
	Lock();
}

BLooper::~BLooper()
{
	Unregister();
	state->lock->Kill();
	if (state->thread.joinable()) {
		// Deleted directly rather than through Quit.
		{
			std::lock_guard<std::mutex> lock(state->queueMutex);
			state->quitRequested = true;
			state->quitByOtherThread = true;
		}
		state->queueChanged.notify_all();
		if (state->thread.get_id() == std::this_thread::get_id())
			state->thread.detach();
		else
			state->thread.join();
	}
	std::vector<BHandler*> handlers;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		handlers.swap(state->handlers);
		state->queue.clear();
	}
	for (BHandler* handler : handlers)
		handler->looper = nullptr;
	if (state->countedQuitting)
		quitting--;
	Activity::Changed();
}

thread_id BLooper::Run()
{
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		if (state->running)
			return B_BAD_VALUE;
		state->running = true;
	}
	std::promise<thread_id> started;
	state->thread = std::thread([this, &started] {
		started.set_value(CurrentThread());
		Loop();
	});
	const thread_id id = started.get_future().get();
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->threadId = id;
	}
	Activity::Changed();
	Unlock();
	return id;
}

void BLooper::Loop()
{
	loopingLooper = this;
	for (;;) {
		Envelope next;
		{
			std::unique_lock<std::mutex> lock(state->queueMutex);
			state->queueChanged.wait(lock,
				[this] { return state->quitRequested || !state->queue.empty(); });
			if (state->quitRequested)
				break;
			next = std::move(state->queue.front());
			state->queue.pop_front();
			state->handling = true;
		}
		Lock();
		Dispatch(next.message.get(), next.handlerToken);
		next.message.reset();
		Unlock();
		{
			std::lock_guard<std::mutex> lock(state->queueMutex);
			state->handling = false;
		}
		Activity::Changed();
	}
	bool deleteSelf;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		deleteSelf = !state->quitByOtherThread;
		state->deletingItself = deleteSelf;
		state->handling = false;
	}
	loopingLooper = nullptr;
	if (deleteSelf) {
		Lock();
		Unregister();
		state->thread.detach();
		delete this;
	}
}

bool BLooper::DispatchQueued()
{
	loopingLooper = this;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->running = true;
		state->threadId = CurrentThread();
	}
	for (;;) {
		Envelope next;
		{
			std::lock_guard<std::mutex> lock(state->queueMutex);
			if (state->quitRequested)
				return false;
			if (state->queue.empty())
				return true;
			next = std::move(state->queue.front());
			state->queue.pop_front();
			state->handling = true;
		}
		Lock();
		Dispatch(next.message.get(), next.handlerToken);
		Unlock();
		{
			std::lock_guard<std::mutex> lock(state->queueMutex);
			state->handling = false;
		}
		Activity::Changed();
	}
}

void BLooper::Dispatch(BMessage* message, int32 handlerToken)
{
	BHandler* target = nullptr;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		for (BHandler* handler : state->handlers) {
			if (handler->token == handlerToken)
				target = handler;
		}
	}
	// A message for a handler that left the looper is dropped.
	if (target == nullptr)
		return;
	BMessage* outer = state->current;
	state->current = message;
	DispatchMessage(message, target);
	state->current = outer;
}

void BLooper::RequestQuit()
{
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		state->quitRequested = true;
	}
	state->queueChanged.notify_all();
	MessageQueued();
	Activity::Changed();
}

void BLooper::Quit()
{
	bool running = false;
	bool ownThread = false;
	std::shared_ptr<LockCore> handOver;
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		if (state->deletingItself) {
			handOver = state->lock;
		} else {
			running = state->running;
			ownThread = running && state->thread.get_id() == std::this_thread::get_id();
			if (!state->quitRequested) {
				state->countedQuitting = true;
				quitting++;
			}
			state->quitRequested = true;
			// Once another thread has taken the deletion over, a Quit from the looper's own
			// thread (the quit request it was already handling) must not take it back.
			if (running && !ownThread)
				state->quitByOtherThread = true;
		}
	}
	if (handOver) {
		// Too late to take over: the looper's thread has left its loop and deletes the looper
		// as soon as it holds the lock. Only the shared lock core may be touched from here on.
		handOver->ReleaseAll();
		return;
	}
	state->queueChanged.notify_all();
	// The looper now counts as quitting rather than handling: a change for those waiting.
	Activity::Changed();
	if (!running) {
		Unregister();
		delete this;
		return;
	}
	if (ownThread)
		return;  // the loop ends after the message in hand and deletes the looper
	while (IsLocked())
		Unlock();
	state->thread.join();
	Lock();
	Unregister();
	delete this;
}

bool BLooper::QuitRequested()
{
	return true;
}

void BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		if (QuitRequested())
			Quit();
		return;
	}
	handler->MessageReceived(message);
}

void BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

void BLooper::MessageQueued() {}

status_t BLooper::PostMessage(uint32 what)
{
	BMessage message(what);
	return PostMessage(&message);
}

status_t BLooper::PostMessage(BMessage* message, BHandler* handler)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	if (handler == nullptr)
		handler = this;
	if (handler->looper != this)
		return B_MISMATCHED_VALUES;
	std::function<void()> endWait;
	const status_t status = Enqueue(*message, handler->token, &endWait);
	if (endWait)
		endWait();
	return status;
}

status_t BLooper::Enqueue(const BMessage& message, int32 handlerToken,
	std::function<void()>* endWait)
{
	{
		std::lock_guard<std::mutex> lock(state->queueMutex);
		if (state->quitRequested)
			return B_BAD_VALUE;
		state->queue.push_back({std::make_unique<BMessage>(message), handlerToken});
		if (message.what == B_QUIT_REQUESTED && state->waitingOutside)
			*endWait = state->endWait;
	}
	state->queueChanged.notify_one();
	MessageQueued();
	Activity::Changed();
	return B_OK;
}

bool BLooper::Lock()
{
	return state->lock->Acquire(-1) == B_OK;
}

void BLooper::Unlock()
{
	state->lock->Release();
}

status_t BLooper::LockWithTimeout(bigtime_t timeout)
{
	return state->lock->Acquire(std::max<bigtime_t>(timeout, 0));
}

bool BLooper::IsLocked() const
{
	std::lock_guard<std::mutex> lock(state->lock->mutex);
	return state->lock->count > 0 && state->lock->owner == CurrentThread();
}

thread_id BLooper::LockingThread() const
{
	std::lock_guard<std::mutex> lock(state->lock->mutex);
	return state->lock->count > 0 ? state->lock->owner : -1;
}

int32 BLooper::CountLocks() const
{
	std::lock_guard<std::mutex> lock(state->lock->mutex);
	return state->lock->count;
}

thread_id BLooper::Thread() const
{
	std::lock_guard<std::mutex> lock(state->queueMutex);
	return state->threadId;
}

void BLooper::AddHandler(BHandler* handler)
{
	if (handler == nullptr)
		return;
	if (handler->looper != nullptr && handler->looper != this)
		handler->looper->RemoveHandler(handler);
	std::lock_guard<std::mutex> lock(state->queueMutex);
	if (std::find(state->handlers.begin(), state->handlers.end(), handler) == state->handlers.end())
		state->handlers.push_back(handler);
	handler->looper = this;
}

bool BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == nullptr || handler == this)
		return false;
	std::lock_guard<std::mutex> lock(state->queueMutex);
	auto found = std::find(state->handlers.begin(), state->handlers.end(), handler);
	if (found == state->handlers.end())
		return false;
	state->handlers.erase(found);
	handler->looper = nullptr;
	return true;
}

int32 BLooper::CountHandlers() const
{
	std::lock_guard<std::mutex> lock(state->queueMutex);
	return int32(state->handlers.size());
}

BHandler* BLooper::HandlerAt(int32 index) const
{
	std::lock_guard<std::mutex> lock(state->queueMutex);
	if (index < 0 || index >= int32(state->handlers.size()))
		return nullptr;
	return state->handlers[size_t(index)];
}

BMessage* BLooper::CurrentMessage() const
{
	return state->current;
}

BLooper* BLooper::LooperForThread(thread_id thread)
{
	std::lock_guard<std::mutex> lock(registryMutex);
	for (auto& [token, looper] : registry) {
		std::lock_guard<std::mutex> queueLock(looper->state->queueMutex);
		if (looper->state->threadId == thread)
			return looper;
	}
	return nullptr;
}

void BLooper::SynchronousWait(const std::function<void()>& wait,
	const std::function<void()>& endWait)
{
	BLooper* looper = loopingLooper;
	bool quitQueued = false;
	auto mark = [looper, &endWait, &quitQueued](bool waiting) {
		if (looper == nullptr)
			return;
		{
			std::lock_guard<std::mutex> lock(looper->state->queueMutex);
			looper->state->waitingOutside = waiting;
			looper->state->endWait = waiting ? endWait : nullptr;
			for (const Envelope& queued : looper->state->queue)
				quitQueued |= waiting && queued.message->what == B_QUIT_REQUESTED;
		}
		Activity::Changed();
	};
	mark(true);
	// A quit asked for before the wait began ends it as soon as it begins.
	if (quitQueued)
		endWait();
	// Other threads may lock the looper meanwhile: the saver preview in a window whose thread
	// asks an alert keeps drawing.
	const std::shared_ptr<LockCore> core = looper != nullptr ? looper->state->lock : nullptr;
	const int32 held = core != nullptr ? core->ReleaseAll() : 0;
	wait();
	if (core != nullptr)
		core->Reacquire(held);
	mark(false);
}

bool BLooper::AllQuiet()
{
	{
		std::lock_guard<std::mutex> lock(registryMutex);
		for (auto& [token, looper] : registry) {
			State& s = *looper->state;
			std::lock_guard<std::mutex> queueLock(s.queueMutex);
			if (s.running && !s.quitRequested && !s.waitingOutside
				&& (s.handling || !s.queue.empty()))
				return false;
		}
	}
	// Read after the loopers: one that began to quit while they were read, and so was passed
	// by, counted itself as quitting under the lock it was read under.
	return quitting == 0;
}

void BLooper::Unregister()
{
	// Before any destructor runs, so that no message reaches a looper half torn down.
	std::lock_guard<std::mutex> lock(registryMutex);
	registry.erase(state->token);
}

int32 BLooper::Token() const
{
	return state->token;
}

BLooper* BLooper::LooperForToken(int32 looperToken)
{
	std::lock_guard<std::mutex> lock(registryMutex);
	auto found = registry.find(looperToken);
	return found != registry.end() ? found->second : nullptr;
}

status_t BLooper::PostToToken(int32 looperToken, int32 handlerToken, const BMessage& message)
{
	std::function<void()> endWait;
	status_t status = B_BAD_VALUE;
	{
		// The registry lock keeps the looper alive while the message is queued.
		std::lock_guard<std::mutex> lock(registryMutex);
		auto found = registry.find(looperToken);
		if (found != registry.end())
			status = found->second->Enqueue(message, handlerToken, &endWait);
	}
	if (endWait)
		endWait();
	return status;
}

bool BLooper::LockToken(int32 looperToken)
{
	std::shared_ptr<LockCore> core;
	{
		std::lock_guard<std::mutex> lock(registryMutex);
		auto found = registry.find(looperToken);
		if (found == registry.end())
			return false;
		core = found->second->state->lock;
	}
	return core->Acquire(-1) == B_OK;
}

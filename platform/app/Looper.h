#pragma once

#include <app/Handler.h>
#include <support/SupportDefs.h>

#include <functional>
#include <memory>
#include <vector>

class BMessage;

// A thread with a message queue and a recursive lock that one thread owns at a time.
class BLooper : public BHandler {
public:
	explicit BLooper(const char* name = nullptr);
	~BLooper() override;

	// Starts the looper's thread; the looper must be locked by the caller, and is unlocked on return.
	virtual thread_id Run();
	// Called with the looper locked: ends its thread and deletes the looper. From another thread
	// it waits for the looper's thread to end.
	virtual void Quit();
	virtual bool QuitRequested();
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	void MessageReceived(BMessage* message) override;

	// The looper takes a copy; the target defaults to the looper itself.
	status_t PostMessage(uint32 what);
	status_t PostMessage(BMessage* message, BHandler* handler = nullptr);

	bool Lock();
	void Unlock();
	status_t LockWithTimeout(bigtime_t timeout);
	bool IsLocked() const;  // by the calling thread
	thread_id LockingThread() const;
	int32 CountLocks() const;
	thread_id Thread() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	BMessage* CurrentMessage() const;

	static BLooper* LooperForThread(thread_id thread);

	// Runs `wait` on a looper's thread that waits for another window (a synchronous alert). The
	// looper is unlocked meanwhile, so that other threads can still lock it, and counts as quiet,
	// so that tests waiting for quiet can answer that window. A quit request for the looper,
	// queued before or during the wait, calls `endWait` on the posting thread: it must make
	// `wait` return, so that the looper gets to the request.
	static void SynchronousWait(const std::function<void()>& wait,
		const std::function<void()>& endWait);
	// True when no running looper has a message queued or in hand, except those in a
	// SynchronousWait. Tests wait for this (with Activity::WaitUntil).
	static bool AllQuiet();

protected:
	// The loop body of the looper's own thread.
	void Loop();
	// Handles every message queued now, on the calling thread, without waiting; BApplication's
	// event pump calls it, which makes that thread the looper's thread. Returns false once
	// RequestQuit was called.
	bool DispatchQueued();
	// Makes DispatchQueued return false, from any thread.
	void RequestQuit();
	// Called after a message is queued, from the posting thread; BApplication wakes its pump.
	virtual void MessageQueued();

private:
	friend class BMessenger;
	struct State;
	std::unique_ptr<State> state;

	static status_t PostToToken(int32 looperToken, int32 handlerToken, const BMessage& message);
	static bool LockToken(int32 looperToken);
	static BLooper* LooperForToken(int32 looperToken);
	int32 Token() const;
	void Unregister();
	// `endWait` is set to what a quit request must call once no lock of the registry is held.
	status_t Enqueue(const BMessage& message, int32 handlerToken, std::function<void()>* endWait);
	void Dispatch(BMessage* message, int32 handlerToken);
};

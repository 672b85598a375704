#pragma once

#include <app/Handler.h>
#include <support/SupportDefs.h>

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

protected:
	// The loop body; BApplication runs it on the main thread instead of a thread of its own.
	void Loop();

private:
	struct State;
	std::unique_ptr<State> state;
};

#pragma once

#include <functional>
#include <thread>

// Turns SIGINT and SIGTERM into a call on a thread of its own, so a run can end in order
// (StopSaver, terminal restored) instead of dying inside a draw. A signal also ends every wait
// for a settings file's lock, which no blocked signal could interrupt.
class SignalWatcher {
public:
	// Call before anything starts a thread (the command calls it before main): threads started
	// later inherit the blocked signals, so none of them can be killed by one. A signal that comes
	// before a watcher exists waits for it.
	static void BlockSignals();

	explicit SignalWatcher(std::function<void()> onSignal);
	~SignalWatcher();
	SignalWatcher(const SignalWatcher&) = delete;
	SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
	void Watch();

	std::function<void()> onSignal;
	int signalFd = -1;
	int wakeFd = -1;
	std::thread thread;
};

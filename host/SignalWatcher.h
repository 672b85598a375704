#pragma once

#include <functional>
#include <thread>

// Turns SIGINT and SIGTERM into a call on a thread of its own, so a run can end in order
// (StopSaver, terminal restored) instead of dying inside a draw. A signal also ends every wait
// for a settings file's lock, which no blocked signal could interrupt. Once the command has
// cleaned up, the process ends by the signal that ended it, as its parent expects; an orderly
// end that is stuck (a frozen X server, a terminal nobody reads) ends by it after a short grace.
// SIGUSR1 asks for a restart, where a command has one; elsewhere it is ignored.
class SignalWatcher {
public:
	// Call before anything starts a thread (the command calls it before main): threads started
	// later inherit the blocked signals, so none of them can be killed by one. A signal that comes
	// before a watcher exists waits for it.
	static void BlockSignals();

	explicit SignalWatcher(std::function<void()> onEnd, std::function<void()> onRestart = {});
	~SignalWatcher();
	SignalWatcher(const SignalWatcher&) = delete;
	SignalWatcher& operator=(const SignalWatcher&) = delete;

private:
	void Watch();

	std::function<void()> onEnd;
	std::function<void()> onRestart;
	int signalFd = -1;
	int wakeFd = -1;
	std::thread thread;
};

#pragma once

#include <functional>
#include <thread>

// Turns SIGINT and SIGTERM into a call on a thread of its own, so a run can end in order
// (StopSaver, terminal restored) instead of dying inside a draw. Make it before any other thread:
// the signals are blocked in the creating thread and so in every thread started after it.
class SignalWatcher {
public:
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

/*
 * Turns SIGINT and SIGTERM into a callback on an ordinary thread, free of the limits on signal
 * handlers. BlockSignals must run before other threads start, since they inherit the mask and an
 * unblocked signal would take its usual action instead of waiting for signalFd.
 */
#include "SignalWatcher.h"

#include <storage/StorageWaits.h>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

sigset_t Watched()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	return signals;
}

}  // namespace

void SignalWatcher::BlockSignals()
{
	sigset_t signals = Watched();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

SignalWatcher::SignalWatcher(std::function<void()> onSignal) : onSignal(std::move(onSignal))
{
	sigset_t signals = Watched();
	signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
	wakeFd = eventfd(0, EFD_CLOEXEC);
	if (signalFd < 0 || wakeFd < 0) {
		close(signalFd);
		close(wakeFd);
		throw std::runtime_error("cannot watch for signals");
	}
	thread = std::thread(&SignalWatcher::Watch, this);
}

SignalWatcher::~SignalWatcher()
{
	uint64_t one = 1;
	(void)!write(wakeFd, &one, sizeof(one));
	// The write to wakeFd ends the poll; the join also waits out a callback in progress, which
	// still uses onSignal.
	thread.join();
	close(signalFd);
	close(wakeFd);
}

void SignalWatcher::Watch()
{
	pollfd fds[2] = {{signalFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
	while (poll(fds, 2, -1) >= 0 || errno == EINTR) {
		// Checked first, so that destruction wins over a signal still pending.
		if (fds[1].revents != 0)
			return;
		signalfd_siginfo info;
		if (fds[0].revents != 0 && read(signalFd, &info, sizeof(info)) == sizeof(info)) {
			interrupt_storage_waits();
			onSignal();
		}
	}
}

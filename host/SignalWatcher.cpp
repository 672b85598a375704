#include "SignalWatcher.h"

#include <storage/StorageWaits.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Long enough for a run to stop its savers and give the terminal back, short enough that whoever
// sent the signal sees the process end within a second.
constexpr suseconds_t kGraceMicroseconds = 800000;

std::atomic<int> received = 0;  // the signal that ended the run, once one did; lock-free

sigset_t Watched()
{
	sigset_t signals;
	sigemptyset(&signals);
	sigaddset(&signals, SIGINT);
	sigaddset(&signals, SIGTERM);
	sigaddset(&signals, SIGUSR1);
	return signals;
}

// Async-signal-safe. Whoever handles the signal in the process now (the terminal's handler,
// which puts the terminal back, or the default action) ends the process by it.
void EndByReceived()
{
	const int signal = received;
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, signal);
	pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
	raise(signal);
}

void EndByReceivedAtExit()
{
	if (received == 0)
		return;
	std::signal(received.load(), SIG_DFL);
	EndByReceived();
}

void GraceOver(int)
{
	EndByReceived();
}

void StartGrace()
{
	struct sigaction action = {};
	action.sa_handler = GraceOver;
	sigaction(SIGALRM, &action, nullptr);
	itimerval grace = {};
	grace.it_value.tv_usec = kGraceMicroseconds;
	setitimer(ITIMER_REAL, &grace, nullptr);
}

}  // namespace

void SignalWatcher::BlockSignals()
{
	sigset_t signals = Watched();
	pthread_sigmask(SIG_BLOCK, &signals, nullptr);
	// The first registered runs last, after every clean-up registered later (the terminal's).
	std::atexit(EndByReceivedAtExit);
}

SignalWatcher::SignalWatcher(std::function<void()> onEnd, std::function<void()> onRestart)
	: onEnd(std::move(onEnd)), onRestart(std::move(onRestart))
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
		if (fds[1].revents != 0)
			return;
		signalfd_siginfo info;
		if (fds[0].revents == 0 || read(signalFd, &info, sizeof(info)) != sizeof(info))
			continue;
		if (info.ssi_signo == SIGUSR1) {
			if (onRestart)
				onRestart();
			continue;
		}
		// A second signal while the first is being honoured changes nothing.
		int none = 0;
		if (!received.compare_exchange_strong(none, int(info.ssi_signo)))
			continue;
		StartGrace();
		interrupt_storage_waits();
		onEnd();
	}
}

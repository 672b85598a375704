#include <storage/FileLock.h>

#include <storage/ErrnoStatus.h>
#include <storage/StorageNoticeInternal.h>
#include <storage/StorageWaits.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Short waits between our own passes are normal; only a longer one is worth telling.
constexpr bigtime_t kTellAfter = 500000;
// A holder that unlocks without closing the file wakes no watch; it is looked for this often.
constexpr bigtime_t kLookAgain = 100000;

struct Interruption {
	std::atomic<bool> requested = false;
	// Stays readable once written, so it wakes every wait, now and later.
	int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

Interruption& TheInterruption()
{
	static Interruption interruption;
	return interruption;
}

bigtime_t RealTime()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return bigtime_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// "process 1234 (flock)", from the kernel's table of locks.
std::string LockHolder(int fd)
{
	struct stat info;
	if (fstat(fd, &info) != 0)
		return "another process";
	std::ifstream locks("/proc/locks");
	std::string line;
	long holder = 0;
	while (holder == 0 && std::getline(locks, line)) {
		// "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters have "->" after the number.
		std::istringstream words(line);
		std::string number, kind, mode, access, device;
		long pid = 0;
		words >> number >> kind >> mode >> access >> pid >> device;
		unsigned deviceMajor = 0, deviceMinor = 0;
		unsigned long long inode = 0;
		if (kind == "FLOCK"
			&& sscanf(device.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &inode) == 3
			&& deviceMajor == major(info.st_dev) && deviceMinor == minor(info.st_dev)
			&& inode == info.st_ino)
			holder = pid;
	}
	if (holder <= 0)
		return "another process";
	std::string name;
	std::getline(std::ifstream("/proc/" + std::to_string(holder) + "/comm"), name);
	return "process " + std::to_string(holder) + (name.empty() ? "" : " (" + name + ")");
}

}  // namespace

void interrupt_storage_waits()
{
	Interruption& interruption = TheInterruption();
	interruption.requested = true;
	uint64_t one = 1;
	(void)!write(interruption.fd, &one, sizeof(one));
}

status_t LockExclusively(int fd, const std::string& path)
{
	if (flock(fd, LOCK_EX | LOCK_NB) == 0)
		return B_OK;
	if (errno != EWOULDBLOCK)
		return StatusFromErrno(errno);

	// flock() cannot be interrupted where the signals are read through a signalfd, so the wait is
	// a poll: woken when a holder closes the lock file (our writers unlock it first), and by
	// interrupt_storage_waits.
	Interruption& interruption = TheInterruption();
	int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	if (watch >= 0)
		inotify_add_watch(watch, ("/proc/self/fd/" + std::to_string(fd)).c_str(), IN_CLOSE);
	const bigtime_t start = RealTime();
	bool told = false;
	status_t result = B_TIMED_OUT;
	for (;;) {
		if (interruption.requested) {
			result = B_INTERRUPTED;
			break;
		}
		if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
			result = B_OK;
			break;
		}
		if (errno != EWOULDBLOCK && errno != EINTR) {
			result = StatusFromErrno(errno);
			break;
		}
		const bigtime_t waited = RealTime() - start;
		if (!told && waited >= kTellAfter) {
			give_storage_notice("waiting for " + LockHolder(fd) + ", which holds the lock " + path);
			told = true;
		}
		if (waited >= kLockWaitLimit)
			break;
		const bigtime_t next = std::min(told ? kLockWaitLimit : kTellAfter, waited + kLookAgain);
		pollfd events[2] = {{watch, POLLIN, 0}, {interruption.fd, POLLIN, 0}};
		poll(events, 2, int((next - waited + 999) / 1000));
		char buffer[4096];
		while (watch >= 0 && read(watch, buffer, sizeof(buffer)) > 0) {
		}
	}
	if (watch >= 0)
		close(watch);
	return result;
}

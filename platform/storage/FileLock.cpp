#include <storage/FileLock.h>

#include <storage/ErrnoStatus.h>
#include <storage/StorageNoticeInternal.h>
#include <storage/StorageWaits.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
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

// The process that took the flock of this file, from the kernel's table of locks; 0 when none.
long LockTaker(const struct stat& file)
{
	std::ifstream locks("/proc/locks");
	std::string line;
	while (std::getline(locks, line)) {
		// "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; waiters have "->" after the number.
		std::istringstream words(line);
		std::string number, kind, mode, access, device;
		long pid = 0;
		words >> number >> kind >> mode >> access >> pid >> device;
		unsigned deviceMajor = 0, deviceMinor = 0;
		unsigned long long inode = 0;
		if (kind == "FLOCK"
			&& sscanf(device.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &inode) == 3
			&& deviceMajor == major(file.st_dev) && deviceMinor == minor(file.st_dev)
			&& inode == file.st_ino)
			return pid;
	}
	return 0;
}

// True when process `pid` has the file open through an open file that holds its flock: the
// kernel lists the locks of each open file, so one that waits for the lock does not count.
bool HoldsLock(const std::string& pid, const struct stat& file)
{
	const std::string process = "/proc/" + pid;
	DIR* directory = opendir((process + "/fd").c_str());
	if (directory == nullptr)
		return false;
	bool holds = false;
	while (dirent* entry = holds ? nullptr : readdir(directory)) {
		struct stat info;
		if (entry->d_name[0] == '.' || stat((process + "/fd/" + entry->d_name).c_str(), &info) != 0
			|| info.st_dev != file.st_dev || info.st_ino != file.st_ino)
			continue;
		std::ifstream fdinfo(process + "/fdinfo/" + entry->d_name);
		std::string line;
		while (!holds && std::getline(fdinfo, line))
			holds = line.starts_with("lock:") && line.find("FLOCK") != std::string::npos
				&& line.find("->") == std::string::npos;
	}
	closedir(directory);
	return holds;
}

// A process that holds the lock of the file now. A flock belongs to the open file, which a child
// shares and keeps once the process that took the lock has gone: so the one that took it is
// named only while it still holds it, else any other process that does.
long LiveHolder(const struct stat& file)
{
	const long taker = LockTaker(file);
	if (taker > 0 && HoldsLock(std::to_string(taker), file))
		return taker;
	DIR* processes = opendir("/proc");
	if (processes == nullptr)
		return 0;
	const std::string self = std::to_string(getpid());
	long holder = 0;
	while (dirent* entry = holder != 0 ? nullptr : readdir(processes)) {
		if (isdigit(uint8(entry->d_name[0])) && entry->d_name != self
			&& HoldsLock(entry->d_name, file))
			holder = atol(entry->d_name);
	}
	closedir(processes);
	return holder;
}

// "process 1234 (flock)".
std::string LockHolder(int fd)
{
	struct stat info;
	const long holder = fstat(fd, &info) == 0 ? LiveHolder(info) : 0;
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

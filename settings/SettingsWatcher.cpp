/*
 * Reports changes of the settings file by watching directories with inotify, since a watch on the
 * file itself would stay with the old inode after a replace by rename. The constructor fills
 * `names` before it starts the thread, so the thread reads the map without a lock. The destructor
 * wakes the thread through an eventfd.
 */
#include "settings/SettingsWatcher.h"

#include "settings/Settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A replace is a rename into the directory; editors and other tools may write in place.
constexpr uint32_t kChanges =
	IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ONLYDIR;

}  // namespace

SettingsWatcher::SettingsWatcher(std::function<void()> changed) : changed(std::move(changed))
{
	const std::string path = SettingsFilePath();
	notifyFd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
	wakeFd = eventfd(0, EFD_CLOEXEC);
	if (path.empty() || notifyFd < 0 || wakeFd < 0)
		return;
	Watch(path);
	if (char* real = realpath(path.c_str(), nullptr)) {
		if (path != real)
			Watch(real);
		free(real);
	}
	thread = std::thread(&SettingsWatcher::Run, this);
}

SettingsWatcher::~SettingsWatcher()
{
	if (thread.joinable()) {
		uint64_t one = 1;
		(void)!write(wakeFd, &one, sizeof(one));
		// The join comes before the closes, so the thread never polls a closed descriptor. It also
		// waits for a running `changed`, so the destroying thread must not hold a lock that the
		// callback needs.
		thread.join();
	}
	if (notifyFd >= 0)
		close(notifyFd);
	if (wakeFd >= 0)
		close(wakeFd);
}

void SettingsWatcher::Watch(const std::string& path)
{
	size_t slash = path.rfind('/');
	// For a file directly under the root, the part before the slash would be empty.
	const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
	int watch = inotify_add_watch(notifyFd, directory.c_str(), kChanges);
	if (watch >= 0)
		names[watch] = path.substr(slash + 1);
}

void SettingsWatcher::Run()
{
	pollfd fds[2] = {{notifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
	while (poll(fds, 2, -1) >= 0 || errno == EINTR) {
		if (fds[1].revents != 0)
			return;
		alignas(inotify_event) char buffer[8192];
		bool hit = false;
		ssize_t length;
		// The descriptor is non-blocking, so this drains what is queued, and a burst of events
		// read here makes one call of `changed`.
		while ((length = read(notifyFd, buffer, sizeof(buffer))) > 0) {
			for (ssize_t at = 0; at < length;) {
				const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
				auto name = names.find(event->wd);
				if (event->len > 0 && name != names.end() && name->second == event->name)
					hit = true;
				// Events vary in length: `len` counts the name with its padding and is added to
				// the fixed header.
				at += ssize_t(sizeof(inotify_event) + event->len);
			}
		}
		if (hit)
			changed();
	}
}

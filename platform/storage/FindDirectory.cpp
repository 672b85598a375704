#include <storage/FindDirectory.h>

#include <storage/ErrnoStatus.h>
#include <storage/Path.h>

#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// An environment variable's value when it is an absolute path.
const char* AbsoluteVariable(const char* name)
{
	// An empty or relative value is treated as unset, so the next source gets its turn.
	const char* value = getenv(name);
	return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string SettingsDirectory()
{
	// This variable names the settings directory itself, so nothing is appended; a HOME of
	// "/home/u" gives "/home/u/.config".
	if (const char* config = AbsoluteVariable("XDG_CONFIG_HOME"))
		return config;
	if (const char* home = AbsoluteVariable("HOME"))
		return std::string(home) + "/.config";
	std::vector<char> buffer(16384);
	passwd entry;
	passwd* found = nullptr;
	if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found
		&& found->pw_dir != nullptr && found->pw_dir[0] == '/')
		return std::string(found->pw_dir) + "/.config";
	return {};
}

// Makes `path` and its missing parents, each with mode 0700. Each is made in its parent's open
// directory and its mode fixed through a descriptor of its own, never by name: a directory that
// others may write can have a new one swapped for a link meanwhile, and a chmod by name would
// then change whatever the link leads to.
status_t MakeDirectories(const std::string& path)
{
	struct stat info;
	if (stat(path.c_str(), &info) == 0)
		return S_ISDIR(info.st_mode) ? B_OK : B_ENTRY_NOT_FOUND;
	size_t slash = path.rfind('/');
	const std::string parentPath = slash == 0 ? "/" : path.substr(0, slash);
	if (slash > 0) {
		status_t status = MakeDirectories(parentPath);
		if (status != B_OK)
			return status;
	}
	int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (parent < 0)
		return StatusFromErrno(errno);
	const std::string leaf = path.substr(slash + 1);
	status_t status = B_OK;
	if (mkdirat(parent, leaf.c_str(), 0700) != 0)
		status = errno == EEXIST ? B_OK : StatusFromErrno(errno);
	else if (int made =
				 openat(parent, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
			 made < 0)
		status = StatusFromErrno(errno);
	else {
		// The umask may have taken more than group and other access.
		if (fstat(made, &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 07777) != 0700)
			fchmod(made, 0700);
		close(made);
	}
	close(parent);
	return status;
}

}  // namespace

status_t find_directory(directory_which which, BPath* path, bool createIt, BVolume* volume)
{
	if (path == nullptr || which != B_USER_SETTINGS_DIRECTORY)
		return B_BAD_VALUE;
	std::string directory = SettingsDirectory();
	if (directory.empty())
		return B_ENTRY_NOT_FOUND;
	status_t status = path->SetTo(directory.c_str());
	if (status == B_OK && createIt)
		status = MakeDirectories(path->Path());
	// On failure the caller is not left with a path whose directory could not be made.
	if (status != B_OK)
		path->Unset();
	return status;
}

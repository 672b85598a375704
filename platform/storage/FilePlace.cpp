/*
 * Keeps a file as a leaf name plus an open descriptor of its directory, so that later lookups go
 * through the descriptor and not through a path resolved again. SetTo opens that directory; Follow
 * then walks symbolic links one at a time from a duplicate of it, and needs SetTo to have
 * succeeded. The walk asks DirectoryIsPrivate about the directory that holds a link and the one it
 * leads into, which consults the group and passwd entries only when the group may write. Each
 * place owns its descriptor: moving hands it over, and Close gives it up.
 */
#include <storage/FilePlace.h>

#include <storage/ErrnoStatus.h>
#include <storage/Path.h>

#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many as the kernel follows in one path.
constexpr int kMaxLinks = 40;

// A group's members by their passwd entries are listed nowhere in the group: each entry is
// looked at.
bool IsAnotherUsersPrimaryGroup(gid_t gid, uid_t self)
{
	// The walk over the passwd entries is one per process.
	static std::mutex walking;
	std::lock_guard guard(walking);
	std::vector<char> buffer(16384);
	passwd entry;
	passwd* found = nullptr;
	bool another = false;
	setpwent();
	while (!another && getpwent_r(&entry, buffer.data(), buffer.size(), &found) == 0)
		another = found->pw_gid == gid && found->pw_uid != self;
	endpwent();
	return another;
}

bool IsPrivateGroup(gid_t gid)
{
	std::vector<char> buffer(16384);
	passwd user;
	passwd* foundUser = nullptr;
	if (getpwuid_r(geteuid(), &user, buffer.data(), buffer.size(), &foundUser) != 0
		|| foundUser == nullptr || user.pw_gid != gid)
		return false;
	// The strings of `user` still point into the first buffer and are compared below, so the group
	// entry needs its own.
	std::vector<char> groupBuffer(65536);
	group entry;
	group* foundGroup = nullptr;
	if (getgrgid_r(gid, &entry, groupBuffer.data(), groupBuffer.size(), &foundGroup) != 0
		|| foundGroup == nullptr || strcmp(entry.gr_name, user.pw_name) != 0)
		return false;
	for (char** member = entry.gr_mem; *member != nullptr; member++) {
		if (strcmp(*member, user.pw_name) != 0)
			return false;
	}
	return !IsAnotherUsersPrimaryGroup(gid, user.pw_uid);
}

status_t ReadLink(int directory, const std::string& leaf, std::string* target)
{
	std::vector<char> buffer(256);
	for (;;) {
		ssize_t length = readlinkat(directory, leaf.c_str(), buffer.data(), buffer.size());
		if (length < 0)
			return StatusFromErrno(errno);
		// readlinkat cuts a long target silently, so a full buffer may hold only part of it: 255
		// bytes fit in 256, while 256 bytes cause another try with 512.
		if (size_t(length) < buffer.size()) {
			target->assign(buffer.data(), size_t(length));
			return B_OK;
		}
		buffer.resize(buffer.size() * 2);
	}
}

}  // namespace

FilePlace::~FilePlace()
{
	Close();
}

FilePlace::FilePlace(FilePlace&& other) noexcept
{
	*this = std::move(other);
}

FilePlace& FilePlace::operator=(FilePlace&& other) noexcept
{
	if (this != &other) {
		Close();
		directory = other.directory;
		directoryPath = std::move(other.directoryPath);
		leaf = std::move(other.leaf);
		// Leaves the descriptor with one owner; otherwise the destructor of `other` would close it
		// under this place.
		other.directory = -1;
	}
	return *this;
}

status_t FilePlace::SetTo(const std::string& path)
{
	Close();
	size_t slash = path.rfind('/');
	// Refuses a path without a slash and one that ends in a slash, which has no last name.
	if (slash == std::string::npos || slash + 1 == path.size())
		return B_BAD_VALUE;
	directoryPath = slash == 0 ? "/" : path.substr(0, slash);
	leaf = path.substr(slash + 1);
	directory = open(directoryPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	return directory >= 0 ? B_OK : StatusFromErrno(errno);
}

status_t FilePlace::Follow(FilePlace* file, std::string* refusal) const
{
	FilePlace current;
	current.directory = fcntl(directory, F_DUPFD_CLOEXEC, 0);
	if (current.directory < 0)
		return StatusFromErrno(errno);
	current.directoryPath = directoryPath;
	current.leaf = leaf;
	for (int links = 0;; links++) {
		struct stat info;
		if (fstatat(current.directory, current.leaf.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
			if (errno != ENOENT)
				return StatusFromErrno(errno);
			// A missing file ends the walk successfully, so a caller can create it at this place.
			break;
		}
		if (!S_ISLNK(info.st_mode))
			break;
		if (!current.DirectoryIsPrivate()) {
			*refusal =
				current.Path() + " is a symbolic link in a directory that other users may write";
			return B_NOT_ALLOWED;
		}
		if (info.st_uid != geteuid()) {
			*refusal = current.Path() + " is a symbolic link owned by another user";
			return B_NOT_ALLOWED;
		}
		// `links` counts those already followed, so 40 are followed and the 41st is refused, which
		// also ends a cycle.
		if (links == kMaxLinks) {
			*refusal = Path() + " leads through too many symbolic links";
			return B_BAD_VALUE;
		}
		std::string target;
		status_t read = ReadLink(current.directory, current.leaf, &target);
		if (read != B_OK)
			return read;
		// "conf/app" gives parent "conf" and name "app"; "app" gives "." and "app"; "/app" gives
		// "/" and "app".
		size_t slash = target.rfind('/');
		std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
		std::string parent = slash == std::string::npos ? "."
			: slash == 0                                ? "/"
														: target.substr(0, slash);
		if (name.empty() || name == "." || name == "..") {
			*refusal = current.Path() + " is a symbolic link to a directory";
			return B_BAD_TYPE;
		}
		FilePlace next;
		// A relative parent is resolved from the link's own directory; for an absolute one openat
		// ignores that descriptor.
		next.directory =
			openat(current.directory, parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (next.directory < 0)
			return StatusFromErrno(errno);
		BPath nextPath(
			target[0] == '/' ? parent.c_str() : (current.directoryPath + "/" + parent).c_str());
		next.directoryPath = nextPath.InitCheck() == B_OK ? nextPath.Path() : parent;
		next.leaf = name;
		if (!next.DirectoryIsPrivate()) {
			*refusal =
				current.Path() + " is a symbolic link into a directory that other users may write";
			return B_NOT_ALLOWED;
		}
		current = std::move(next);
	}
	*file = std::move(current);
	return B_OK;
}

bool FilePlace::DirectoryIsPrivate() const
{
	struct stat info;
	if (fstat(directory, &info) != 0)
		return false;
	// The sticky bit makes no difference: a directory with mode 01777 is not private.
	if ((info.st_uid != geteuid() && info.st_uid != 0) || (info.st_mode & S_IWOTH) != 0)
		return false;
	return (info.st_mode & S_IWGRP) == 0 || IsPrivateGroup(info.st_gid);
}

std::string FilePlace::Beside(const std::string& name) const
{
	return directoryPath == "/" ? "/" + name : directoryPath + "/" + name;
}

void FilePlace::Close()
{
	if (directory >= 0)
		close(directory);
	// Makes a repeated Close harmless, as when the destructor runs after a move.
	directory = -1;
	directoryPath.clear();
	leaf.clear();
}

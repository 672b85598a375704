#include <storage/Node.h>

#include <storage/ErrnoStatus.h>
#include <storage/FileLock.h>
#include <storage/Path.h>
#include <storage/StorageNoticeInternal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kReadFlags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
constexpr char kNeither[] = ": it is neither read nor replaced";
// A replacement keeps at most the owner's reading and writing and the others' reading: nobody
// else may write the settings, and nothing runs them.
constexpr mode_t kMostMode = 0644;

// The word serves both in the notice and in the name of the file kept aside. It is a literal, so
// asideKind can hold the bare pointer.
const char* KindName(AttributeSet::Verdict verdict)
{
	return verdict == AttributeSet::Verdict::Damaged ? "damaged" : "foreign";
}

// "a FIFO", "a directory", ...
const char* TypeName(mode_t mode)
{
	if (S_ISFIFO(mode))
		return "a FIFO";
	if (S_ISDIR(mode))
		return "a directory";
	if (S_ISSOCK(mode))
		return "a socket";
	if (S_ISLNK(mode))
		return "a symbolic link";
	return "a device";
}

status_t WriteAll(int fd, const std::vector<uint8>& bytes)
{
	size_t done = 0;
	// One write may take only part of the bytes. An interrupted one passes both tests below and is
	// tried again from the same place.
	while (done < bytes.size()) {
		ssize_t count = write(fd, bytes.data() + done, bytes.size() - done);
		if (count < 0 && errno != EINTR)
			return StatusFromErrno(errno);
		if (count > 0)
			done += size_t(count);
	}
	return B_OK;
}

// Reads at most `limit` bytes.
status_t ReadAll(int fd, size_t limit, std::vector<uint8>* bytes)
{
	uint8 block[16384];
	while (bytes->size() < limit) {
		ssize_t count = read(fd, block, std::min(sizeof(block), limit - bytes->size()));
		if (count == 0)
			return B_OK;
		if (count < 0 && errno != EINTR)
			return StatusFromErrno(errno);
		if (count > 0)
			bytes->insert(bytes->end(), block, block + count);
	}
	return B_OK;
}

// A file mounted over the name cannot be renamed over.
bool IsMountPoint(int fd)
{
	struct statx info;
	return statx(fd, "", AT_EMPTY_PATH, 0, &info) == 0
		&& (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0
		&& (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

// Opens the file for reading, making it when asked and missing. Follows no link, and a FIFO in
// its place cannot hold the open.
int OpenFile(const FilePlace& file, bool create)
{
	int fd = openat(file.Directory(), file.Leaf().c_str(), kReadFlags);
	if (fd < 0 && errno == ENOENT && create) {
		fd = openat(file.Directory(), file.Leaf().c_str(), kReadFlags | O_CREAT | O_EXCL, 0600);
		// Made by another pass meanwhile.
		if (fd < 0 && errno == EEXIST)
			fd = openat(file.Directory(), file.Leaf().c_str(), kReadFlags);
	}
	return fd;
}

// As mkostemp, in the file's directory.
int MakeTemporary(const FilePlace& file, std::string* name)
{
	static constexpr char kLetters[] =
		"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	for (int attempt = 0; attempt < 100; attempt++) {
		uint8 random[6];
		// sizeof counts the terminating null, so the divisor is 62: byte 200 gives index 14, the
		// letter O.
		arc4random_buf(random, sizeof(random));
		*name = "." + file.Leaf() + ".tmp-";
		for (uint8 byte : random)
			*name += kLetters[byte % (sizeof(kLetters) - 1)];
		int fd = openat(file.Directory(), name->c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
		// Only a taken name is worth another try. After 100 of them errno is still EEXIST, which
		// Commit reports.
		if (fd >= 0 || errno != EEXIST)
			return fd;
	}
	return -1;
}

// Calls `each` with every name in the file's directory.
void ForEachName(const FilePlace& file, const std::function<void(const char*)>& each)
{
	int fd = openat(file.Directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	DIR* directory = fd >= 0 ? fdopendir(fd) : nullptr;
	if (directory == nullptr) {
		if (fd >= 0)
			close(fd);
		return;
	}
	while (dirent* entry = readdir(directory))
		each(entry->d_name);
	closedir(directory);
}

// Only the holder of the lock makes temporary files, so any left now belong to a pass that was
// killed.
void RemoveTemporaries(const FilePlace& file)
{
	const std::string prefix = "." + file.Leaf() + ".tmp-";
	ForEachName(file, [&](const char* name) {
		if (std::string_view(name).starts_with(prefix))
			unlinkat(file.Directory(), name, 0);
	});
}

// True when the file already has a name that starts with `prefix`: an earlier pass kept it aside
// and then could not replace it.
bool IsKeptAside(const FilePlace& file, const std::string& prefix)
{
	struct stat kept;
	if (fstatat(file.Directory(), file.Leaf().c_str(), &kept, AT_SYMLINK_NOFOLLOW) != 0
		|| kept.st_nlink < 2)
		return false;
	bool found = false;
	ForEachName(file, [&](const char* name) {
		struct stat info;
		if (!found && std::string_view(name).starts_with(prefix)
			&& fstatat(file.Directory(), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
			found = info.st_dev == kept.st_dev && info.st_ino == kept.st_ino;
	});
	return found;
}

}  // namespace

BNode::~BNode()
{
	Unset();
}

void BNode::Unset()
{
	if (status == B_OK)
		Commit();
	Close();
}

status_t BNode::Sync()
{
	if (status != B_OK)
		return status;
	status_t stored = Commit();
	// A refusal stays recorded until Close, so each later Sync reports it too, even when there was
	// nothing to store.
	return stored != B_OK ? stored : refused;
}

ssize_t BNode::ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
	size_t length) const
{
	if (status != B_OK)
		return status;
	return attributes.Read(name, type, offset, buffer, length);
}

ssize_t BNode::WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
	size_t length)
{
	if (status_t check = WriteCheck(); check != B_OK)
		return check;
	if (offset != 0)
		return B_BAD_VALUE;
	ssize_t result = attributes.Write(name, type, buffer, length);
	// A full set gets one more try once MakeRoom has dropped other entries; `written` tells it
	// which ones belong to this pass.
	if (result == B_DEVICE_FULL && attributes.MakeRoom(name, length, written)) {
		// A file already marked damaged or foreign keeps that mark, since it will be set aside
		// anyway.
		if (asideKind == nullptr) {
			asideKind = "full";
			give_storage_notice(file.Path(),
				file.Path() + " is full (" + std::to_string(AttributeSet::kMaxFileSize >> 20)
					+ " MiB): before it is next written it is kept as " + file.Path()
					+ ".full-YYYYMMDD-HHMMSS, and its largest entries are left out");
		}
		result = attributes.Write(name, type, buffer, length);
	}
	if (result >= 0) {
		dirty = true;
		written.insert(name);
	}
	return result;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (status != B_OK)
		return status;
	return attributes.GetInfo(name, info);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (status_t check = WriteCheck(); check != B_OK)
		return check;
	// Removing a missing entry changes nothing, so it must not cause the file to be rewritten.
	status_t removed = attributes.Remove(name);
	if (removed == B_OK)
		dirty = true;
	return removed;
}

status_t BNode::Open(const char* newPath, uint32 openMode)
{
	// Pending writes of the previous file are stored before anything about the new one is checked,
	// even if this open then fails.
	Unset();
	uint32 access = openMode & 3;
	// The low two bits are the access mode, of which 3 is unused. 0x202 passes as read-write with
	// creation; 0x400 is an unknown bit and is refused.
	if (newPath == nullptr || access == 3 || (openMode & ~uint32(3 | B_CREATE_FILE)) != 0)
		return status = B_BAD_VALUE;
	BPath full(newPath);
	// Only the root directory has an empty leaf.
	if (full.InitCheck() != B_OK || full.Leaf()[0] == '\0')
		return status = B_BAD_VALUE;
	status_t result = name.SetTo(full.Path());
	std::string refusal;
	if (result == B_OK)
		result = name.Follow(&file, &refusal);
	if (!refusal.empty())
		give_storage_notice(name.Path(), refusal + kNeither);
	if (result == B_OK && access != B_READ_ONLY) {
		writable = true;
		// A failed lock does not fail the open: the node still reads, and WriteCheck hands the
		// reason to each write.
		writeStatus = Lock();
	}
	if (result == B_OK)
		result = Load((openMode & B_CREATE_FILE) != 0);
	if (result != B_OK) {
		// Close sets the status to B_NO_INIT, so the real result is assigned after it.
		Close();
		return status = result;
	}
	return status = B_OK;
}

status_t BNode::Lock()
{
	const std::string lockName = "." + file.Leaf() + ".lock";
	const std::string lockPath = file.Beside(lockName);
	lockFd = openat(file.Directory(), lockName.c_str(),
		O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
	const int error = errno;
	struct stat info;
	// Whatever kept the open from working, what is at the path says more than errno does.
	const int found = lockFd >= 0
		? fstat(lockFd, &info)
		: fstatat(file.Directory(), lockName.c_str(), &info, AT_SYMLINK_NOFOLLOW);
	if (found != 0)
		return StatusFromErrno(lockFd >= 0 ? errno : error);
	std::string refusal;
	if (S_ISLNK(info.st_mode))
		refusal = lockPath + " is a symbolic link";
	else if (!S_ISREG(info.st_mode))
		refusal = lockPath + " is " + TypeName(info.st_mode) + ", not a regular file";
	else if (info.st_uid != geteuid())
		refusal = lockPath + " is owned by another user";
	else if (lockFd < 0)
		return StatusFromErrno(error);
	if (!refusal.empty()) {
		give_storage_notice(lockPath, refusal + ": nothing is stored while it is there");
		return S_ISLNK(info.st_mode) || S_ISREG(info.st_mode) ? B_NOT_ALLOWED : B_BAD_TYPE;
	}
	status_t locked = LockExclusively(lockFd, lockPath);
	if (locked == B_OK)
		RemoveTemporaries(file);
	return locked;
}

status_t BNode::Load(bool create)
{
	const std::string path = file.Path();
	int fd = OpenFile(file, create);
	struct stat info = {};
	if (fd < 0) {
		const int error = errno;
		// Only what is there is told about: a file that cannot be made is the caller's to report.
		if (fstatat(file.Directory(), file.Leaf().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
			return StatusFromErrno(error);
		if (error == EACCES)
			give_storage_notice(path, path + " cannot be read: permission denied");
		// A socket cannot be opened at all; a link, not without following it.
		if (error != ELOOP && error != ENXIO)
			return StatusFromErrno(error);
		give_storage_notice(path,
			path + " is " + TypeName(info.st_mode) + ", not a regular file" + kNeither);
		return B_BAD_TYPE;
	}
	std::vector<uint8> bytes;
	status_t result = fstat(fd, &info) == 0 ? B_OK : StatusFromErrno(errno);
	if (result == B_OK && !S_ISREG(info.st_mode)) {
		give_storage_notice(path,
			path + " is " + TypeName(info.st_mode) + ", not a regular file" + kNeither);
		result = B_BAD_TYPE;
	} else if (result == B_OK && info.st_uid != geteuid()) {
		give_storage_notice(path, path + " is owned by another user" + kNeither);
		result = B_NOT_ALLOWED;
	} else if (result == B_OK && info.st_nlink > 1 && !file.DirectoryIsPrivate()) {
		// Another user may have linked a file of ours here, which we would then rewrite.
		give_storage_notice(path,
			path + " has other names (hard links) in a directory that other users may write"
				+ kNeither);
		result = B_NOT_ALLOWED;
	}
	const bool mounted = result == B_OK && IsMountPoint(fd);
	if (result == B_OK)
		result = ReadAll(fd, AttributeSet::kMaxFileSize + 1, &bytes);
	close(fd);
	if (result != B_OK)
		return result;

	mode = info.st_mode & kMostMode;
	AttributeSet::ParseResult parsed = attributes.Parse(bytes);
	if (mounted) {
		give_storage_notice(path,
			path
				+ " is a mount point (something is mounted over it): it is read, but never "
				  "replaced");
		RefuseWrites(B_BUSY);
	} else if (parsed.verdict == AttributeSet::Verdict::Foreign && file.Path() != name.Path()) {
		// Reached through a link of the user's: most likely the link is wrong, not the file.
		give_storage_notice(path,
			name.Path() + " is a symbolic link to " + path + ", which is not a settings file ("
				+ parsed.reason + "): it reads as empty, and nothing is stored through the link");
		RefuseWrites(B_BAD_DATA);
	} else if (parsed.verdict != AttributeSet::Verdict::Ours) {
		asideKind = KindName(parsed.verdict);
		give_storage_notice(path,
			path + " is " + asideKind + " (" + parsed.reason
				+ "): it reads as empty, and before it is next written it is kept as " + path + "."
				+ asideKind + "-YYYYMMDD-HHMMSS");
	}
	return B_OK;
}

void BNode::RefuseWrites(status_t why)
{
	if (writable && writeStatus == B_OK)
		writeStatus = why;
}

status_t BNode::WriteCheck()
{
	if (status != B_OK)
		return status;
	// A node opened only for reading fails here without recording a refusal, so its Sync still
	// returns B_OK.
	if (!writable)
		return B_NOT_ALLOWED;
	if (writeStatus != B_OK && refused == B_OK)
		refused = writeStatus;
	return writeStatus;
}

// Gives the file a second name, so replacing it loses nothing. Where the file system has no hard
// links, the file is renamed instead: until the replace, readers then find no file, which reads
// as empty, as the file set aside did.
status_t BNode::KeepAside() const
{
	if (IsKeptAside(file, file.Leaf() + "." + asideKind + "-"))
		return B_OK;
	time_t now = time(nullptr);
	tm local;
	char stamp[32];
	strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", localtime_r(&now, &local));
	const std::string base = file.Leaf() + "." + asideKind + "-" + stamp;
	const char* leaf = file.Leaf().c_str();
	for (int number = 1; number < 1000; number++) {
		const std::string aside = number == 1 ? base : base + "-" + std::to_string(number);
		if (linkat(file.Directory(), leaf, file.Directory(), aside.c_str(), 0) == 0)
			return B_OK;
		if (errno != EEXIST && errno != ENOENT
			&& renameat2(file.Directory(), leaf, file.Directory(), aside.c_str(), RENAME_NOREPLACE)
				== 0)
			return B_OK;
		if (errno == ENOENT)
			return B_OK;  // gone since it was read: nothing left to keep
		if (errno != EEXIST)
			return StatusFromErrno(errno);
	}
	return B_FILE_EXISTS;
}

status_t BNode::Commit()
{
	if (!dirty)
		return B_OK;
	if (asideKind != nullptr) {
		status_t kept = KeepAside();
		// Without a kept copy the replace would lose the old contents, so the pass stops here and
		// stays dirty for a later try.
		if (kept != B_OK)
			return kept;
		// Cleared already now, so that a retry after a failure below does not keep a second copy.
		asideKind = nullptr;
	}

	std::string temporary;
	int fd = MakeTemporary(file, &temporary);
	if (fd < 0)
		return StatusFromErrno(errno);
	status_t result = WriteAll(fd, attributes.Serialize());
	// The temporary was made with 0600; fchmod sets the exact old mode, which the umask does not
	// alter.
	if (result == B_OK && fchmod(fd, mode) != 0)
		result = StatusFromErrno(errno);
	// The bytes must be on disk before the rename, or a crash could leave the name on an
	// incomplete file.
	if (result == B_OK && fsync(fd) != 0)
		result = StatusFromErrno(errno);
	// close comes first in the test so that it runs even after an error, while the earlier error
	// is the one reported.
	if (close(fd) != 0 && result == B_OK)
		result = StatusFromErrno(errno);
	if (result == B_OK
		&& renameat(file.Directory(), temporary.c_str(), file.Directory(), file.Leaf().c_str())
			!= 0)
		result = StatusFromErrno(errno);
	// `dirty` stays set on failure, so the next Sync or Unset tries again with a new temporary.
	if (result != B_OK) {
		unlinkat(file.Directory(), temporary.c_str(), 0);
		return result;
	}
	dirty = false;
	// A rename is only durable once its directory is.
	return fsync(file.Directory()) == 0 ? B_OK : StatusFromErrno(errno);
}

// Drops whatever is unsaved, so Unset commits first; Open calls it directly only when nothing has
// been written yet.
void BNode::Close()
{
	// Closing the lock file wakes the writers that wait (see LockExclusively), so it is unlocked
	// first: they find it free.
	if (lockFd >= 0) {
		flock(lockFd, LOCK_UN);
		close(lockFd);
	}
	lockFd = -1;
	name = FilePlace();
	file = FilePlace();
	attributes = AttributeSet();
	written.clear();
	asideKind = nullptr;
	mode = 0600;
	writable = false;
	writeStatus = B_NOT_ALLOWED;
	refused = B_OK;
	dirty = false;
	status = B_NO_INIT;
}

#include <storage/Node.h>

#include <storage/ErrnoStatus.h>
#include <storage/Path.h>
#include <storage/StorageNoticeInternal.h>

#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* KindName(AttributeSet::Verdict verdict)
{
	return verdict == AttributeSet::Verdict::Damaged ? "damaged" : "foreign";
}

status_t WriteAll(int fd, const std::vector<uint8>& bytes)
{
	size_t done = 0;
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

// A rename is only durable once its directory is.
status_t SyncDirectory(const std::string& directory)
{
	int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	if (fd < 0)
		return StatusFromErrno(errno);
	status_t status = fsync(fd) == 0 ? B_OK : StatusFromErrno(errno);
	close(fd);
	return status;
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
	return status == B_OK ? Commit() : status;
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
	if (status != B_OK)
		return status;
	if (writeStatus != B_OK)
		return writeStatus;
	if (offset != 0)
		return B_BAD_VALUE;
	ssize_t written = attributes.Write(name, type, buffer, length);
	if (written >= 0)
		dirty = true;
	return written;
}

status_t BNode::GetAttrInfo(const char* name, attr_info* info) const
{
	if (status != B_OK)
		return status;
	return attributes.GetInfo(name, info);
}

status_t BNode::RemoveAttr(const char* name)
{
	if (status != B_OK)
		return status;
	if (writeStatus != B_OK)
		return writeStatus;
	status_t removed = attributes.Remove(name);
	if (removed == B_OK)
		dirty = true;
	return removed;
}

status_t BNode::Open(const char* newPath, uint32 openMode)
{
	Unset();
	uint32 access = openMode & 3;
	if (newPath == nullptr || access == 3 || (openMode & ~uint32(3 | B_CREATE_FILE)) != 0)
		return status = B_BAD_VALUE;
	BPath full(newPath);
	if (full.InitCheck() != B_OK || full.Leaf()[0] == '\0')
		return status = B_BAD_VALUE;
	path = full.Path();
	if (char* real = realpath(path.c_str(), nullptr)) {
		path = real;
		free(real);
	}
	size_t slash = path.rfind('/');
	directory = slash == 0 ? "/" : path.substr(0, slash);
	leaf = path.substr(slash + 1);
	writeStatus = access == B_READ_ONLY ? B_NOT_ALLOWED : Lock();
	// A directory that may not be written still lets the file be read; writes give the reason.
	bool readable = writeStatus == B_OK || writeStatus == B_NOT_ALLOWED
		|| writeStatus == B_PERMISSION_DENIED || writeStatus == B_READ_ONLY_DEVICE;
	status_t result = readable ? Load((openMode & B_CREATE_FILE) != 0) : writeStatus;
	if (result != B_OK) {
		Close();
		return status = result;
	}
	return status = B_OK;
}

status_t BNode::Lock()
{
	std::string lockPath = directory + "/." + leaf + ".lock";
	lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	if (lockFd < 0)
		return StatusFromErrno(errno);
	while (flock(lockFd, LOCK_EX) != 0) {
		if (errno != EINTR)
			return StatusFromErrno(errno);
	}
	// Only the holder of the lock makes temporary files, so any left now belong to a pass that
	// was killed.
	std::string prefix = "." + leaf + ".tmp-";
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
		if (entry.path().filename().string().starts_with(prefix))
			std::filesystem::remove(entry.path(), error);
	}
	return B_OK;
}

status_t BNode::Load(bool create)
{
	// Non-blocking, so that a FIFO in the file's place cannot hold the open.
	int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
	if (fd < 0)
		return StatusFromErrno(errno);
	struct stat info;
	std::vector<uint8> bytes;
	status_t result = fstat(fd, &info) == 0 ? B_OK : StatusFromErrno(errno);
	if (result == B_OK && !S_ISREG(info.st_mode))
		result = B_BAD_VALUE;
	if (result == B_OK)
		result = ReadAll(fd, AttributeSet::kMaxFileSize + 1, &bytes);
	close(fd);
	if (result != B_OK)
		return result;

	mode = info.st_mode & 07777;
	AttributeSet::ParseResult parsed = attributes.Parse(bytes);
	verdict = parsed.verdict;
	if (verdict != AttributeSet::Verdict::Ours) {
		std::string kind = KindName(verdict);
		give_storage_notice(path,
			path + " is " + kind + " (" + parsed.reason
				+ "): it reads as empty, and before it is next written it is kept as " + path + "."
				+ kind + "-YYYYMMDD-HHMMSS");
	}
	return B_OK;
}

// Gives the file that is not ours a second name, so replacing it loses nothing.
status_t BNode::KeepAside() const
{
	time_t now = time(nullptr);
	tm local;
	char stamp[32];
	strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", localtime_r(&now, &local));
	std::string base = path + "." + KindName(verdict) + "-" + stamp;
	for (int number = 1; number < 1000; number++) {
		std::string aside = number == 1 ? base : base + "-" + std::to_string(number);
		if (link(path.c_str(), aside.c_str()) == 0)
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
	if (verdict != AttributeSet::Verdict::Ours) {
		status_t kept = KeepAside();
		if (kept != B_OK)
			return kept;
		verdict = AttributeSet::Verdict::Ours;
	}

	std::string temporary = directory + "/." + leaf + ".tmp-XXXXXX";
	int fd = mkostemp(temporary.data(), O_CLOEXEC);
	if (fd < 0)
		return StatusFromErrno(errno);
	status_t result = WriteAll(fd, attributes.Serialize());
	if (result == B_OK && fchmod(fd, mode) != 0)
		result = StatusFromErrno(errno);
	if (result == B_OK && fsync(fd) != 0)
		result = StatusFromErrno(errno);
	if (close(fd) != 0 && result == B_OK)
		result = StatusFromErrno(errno);
	if (result == B_OK && rename(temporary.c_str(), path.c_str()) != 0)
		result = StatusFromErrno(errno);
	if (result != B_OK) {
		unlink(temporary.c_str());
		return result;
	}
	dirty = false;
	return SyncDirectory(directory);
}

void BNode::Close()
{
	if (lockFd >= 0)
		close(lockFd);
	lockFd = -1;
	path.clear();
	directory.clear();
	leaf.clear();
	attributes = AttributeSet();
	verdict = AttributeSet::Verdict::Ours;
	mode = 0600;
	writeStatus = B_NOT_ALLOWED;
	dirty = false;
	status = B_NO_INIT;
}

#pragma once

#include <storage/AttributeSet.h>
#include <storage/StorageDefs.h>

#include <string>
#include <sys/types.h>

// A file's attributes: named entries, each a type code and a value of bytes, kept in a small
// format of our own inside the file (see AttributeSet), so they survive any filesystem, copy or
// backup.
//
// One open node is one pass over the file. A node opened for writing holds an exclusive lock on a
// lock file beside the file (".<name>.lock") until it is closed, so writers in several processes
// take turns and each pass starts from what the one before it stored. Its writes go to the copy in
// memory, where reads see them at once, and reach the file together when the node is synced or
// closed: the file is replaced atomically, so a crash leaves the whole earlier or the whole later
// state. Do not open a second writable node on the same file in a thread that still holds one:
// it waits for the first to close. Where the directory may not be written, a node opened for
// writing can still read, and its writes fail with B_PERMISSION_DENIED or B_READ_ONLY_DEVICE.
//
// A file that is damaged, or not in our format, reads as having no entries; before a pass
// replaces it, it is kept beside itself as "<name>.damaged-YYYYMMDD-HHMMSS" or
// "<name>.foreign-YYYYMMDD-HHMMSS" (never over an earlier one), and the user is told once.
class BNode {
public:
	BNode() = default;
	BNode(const BNode&) = delete;
	BNode& operator=(const BNode&) = delete;
	// Closes the node; pending writes are stored.
	virtual ~BNode();

	status_t InitCheck() const { return status; }
	// Stores pending writes and closes the node. The outcome of storing is lost: call Sync first
	// where it matters.
	void Unset();
	// Stores pending writes now.
	status_t Sync();

	// Reads from `offset` the smaller of `length` and what the entry holds from there. The
	// entry must have been written with `type` (else B_BAD_TYPE); B_ENTRY_NOT_FOUND when missing.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	// Replaces the entry with exactly these bytes and this type; `offset` must be 0, since a write
	// always replaces the whole value. Returns `length`, or an error on a node that may not
	// write, a bad name (empty or longer than 255 bytes) or a file that would grow too large.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	status_t RemoveAttr(const char* name);

protected:
	status_t Open(const char* path, uint32 openMode);

private:
	status_t Load(bool create);
	status_t Lock();
	status_t KeepAside() const;
	status_t Commit();
	void Close();

	std::string path;  // symbolic links resolved, so a replace keeps the link
	std::string directory;
	std::string leaf;
	AttributeSet attributes;
	AttributeSet::Verdict verdict = AttributeSet::Verdict::Ours;
	mode_t mode = 0600;
	int lockFd = -1;
	status_t writeStatus = B_NOT_ALLOWED;  // why writes fail, B_OK when they may
	bool dirty = false;
	status_t status = B_NO_INIT;
};

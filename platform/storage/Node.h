#pragma once

#include <storage/AttributeSet.h>
#include <storage/FilePlace.h>
#include <storage/StorageDefs.h>

#include <set>
#include <string>
#include <sys/types.h>

// A file's attributes: named entries, each a type code and a value of bytes, kept in a small
// format of our own inside the file (see AttributeSet), so they survive any filesystem, copy or
// backup.
//
// One open node is one pass over the file. The file is only ever replaced whole (a temporary file
// beside it, flushed, renamed over it), so a crash leaves the whole earlier or the whole later
// state, and a reader, which takes no lock, sees one or the other. A node opened for writing holds
// an exclusive lock on a lock file beside the file itself (".<name>.lock", where a link leads to
// the file: beside the file it leads to) until it is closed, so writers in several processes,
// through any name of the file, take turns and each pass starts from what the one before it
// stored. While another program holds that lock, opening waits at most five seconds (telling the
// user after a moment which process holds it) and ends early once interrupt_storage_waits() is
// called. A node that got no lock, or whose directory may not be written, still reads; its writes
// fail with the reason (B_TIMED_OUT, B_INTERRUPTED, B_PERMISSION_DENIED, B_READ_ONLY_DEVICE, ...),
// which Sync() reports too. Writes go to the copy in memory, where reads see them at once, and
// reach the file together when the node is synced or closed. Do not open a second writable node
// on the same file in a thread that still holds one: it waits out the five seconds.
//
// Nothing that another user may have put in place is used, since it could turn a write against
// its owner. The name must not be a symbolic link in a directory that others may write, nor a
// file with other names (hard links) there; a link and the file must be the user's own; the file
// must be a regular one, and the lock file a regular one of the user's, never a link. Anything
// else is refused, the user is told once, and nothing is read or written (B_NOT_ALLOWED;
// B_BAD_TYPE for a FIFO, directory, socket or device). A link the user made in a private
// directory, as dotfile managers do, keeps working (see FilePlace::Follow): reads see the file it
// leads to, and a pass replaces that file atomically in its own directory, so the link stays a
// link, and a missing file is made where the link leads. A file behind such a link that is not
// in our format reads as having no entries but is never replaced (B_BAD_DATA), since the link
// is more likely wrong than the file; nor is a file mounted over the name (B_BUSY). New files are
// made 0600, and a replacement takes the old file's mode without group or other writing.
//
// A file that is damaged, or not in our format, reads as having no entries; before a pass
// replaces it, it is kept beside itself as "<name>.damaged-YYYYMMDD-HHMMSS" or
// "<name>.foreign-YYYYMMDD-HHMMSS" (never over an earlier one, and only once however many passes
// fail to replace it), and the user is told once. A file
// at the size limit that a pass must grow is kept aside as "<name>.full-YYYYMMDD-HHMMSS" the same
// way, and the pass makes room by leaving out the largest entries it did not write itself.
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
	// Stores pending writes now. B_OK when every write of the pass so far is stored; else why one
	// was refused or could not be stored.
	status_t Sync();

	// Reads from `offset` the smaller of `length` and what the entry holds from there. The
	// entry must have been written with `type` (else B_BAD_TYPE); B_ENTRY_NOT_FOUND when missing.
	ssize_t ReadAttr(const char* name, type_code type, off_t offset, void* buffer,
		size_t length) const;
	// Replaces the entry with exactly these bytes and this type; `offset` must be 0, since a write
	// always replaces the whole value. Returns `length`, or an error on a node that may not
	// write, a bad name (empty or longer than 255 bytes) or a value too large for any file.
	ssize_t WriteAttr(const char* name, type_code type, off_t offset, const void* buffer,
		size_t length);
	status_t GetAttrInfo(const char* name, attr_info* info) const;
	status_t RemoveAttr(const char* name);

protected:
	status_t Open(const char* path, uint32 openMode);

private:
	status_t Lock();
	status_t Load(bool create);
	// Writes of this pass fail with `why`, unless they fail already.
	void RefuseWrites(status_t why);
	// Why writes fail now, B_OK when they may.
	status_t WriteCheck();
	status_t KeepAside() const;
	status_t Commit();
	void Close();

	FilePlace name;  // as opened; the lock file is beside it
	FilePlace file;  // the file itself: the same place, or where a link of the user's leads
	AttributeSet attributes;
	std::set<std::string> written;    // the entries this pass wrote
	const char* asideKind = nullptr;  // "damaged", "foreign" or "full": keep it aside first
	mode_t mode = 0600;
	int lockFd = -1;
	bool writable = false;
	status_t writeStatus = B_NOT_ALLOWED;
	status_t refused = B_OK;  // the first write refused by writeStatus
	bool dirty = false;
	status_t status = B_NO_INIT;
};

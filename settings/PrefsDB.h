#pragma once

#include <graphics/GraphicsDefs.h>
#include <graphics/Point.h>
#include <storage/File.h>
#include <storage/FindDirectory.h>
#include <support/TypeCode.h>

// A typed key/value store kept as the attributes of one file, opened for one pass of reads or
// writes. The pass is one transaction (see BNode): a Set is seen at once by this store's Gets, but
// reaches the file with all the others of the pass, when the store is synced or destroyed. So a
// crash between the twelve Sets of a settings write leaves the earlier or the later settings,
// never a mixture of both; and a writer in another process waits for the pass to end. Sync()
// also says why Sets were refused, which they themselves only report as -1.
//
// Every typed Get succeeds (0) only when the whole value was read, and otherwise leaves *value as
// it was (-1); an entry longer than the type yields its first bytes. Every Set returns 0 when the
// whole value was written, else -1.
class PrefsDB : public BFile {
public:
	// Opens, creating the file but not its directory: SetTo(path, B_READ_WRITE | B_CREATE_FILE).
	explicit PrefsDB(const char* path);
	// Opens `name` in a standard directory, creating the directory and the file as needed. A pass
	// that only reads opens with B_READ_ONLY | B_CREATE_FILE, which takes no lock.
	PrefsDB(const char* name, directory_which which,
		uint32 openMode = B_READ_WRITE | B_CREATE_FILE);

	status_t InitCheck() const { return initStatus; }

	// Writes the 4 bytes at `data` as the entry `name` of type `type`.
	status_t SetDBEntry(const char* name, uint32 type, const void* data);
	// A buffer from malloc holding exactly info.size bytes of the entry, which the caller frees;
	// NULL when the entry does not hold that many.
	void* GetDBEntry(const char* name, attr_info info);

	status_t Get(const char* name, rgb_color* value);
	status_t Get(const char* name, int32* value);
	status_t Get(const char* name, uint8* value);
	status_t Get(const char* name, uint32* value);
	status_t Get(const char* name, BPoint* value);
	status_t Get(const char* name, float* value);
	status_t Get(const char* name, double* value);
	status_t Get(const char* name, bool* value);
	// Strings are stored with their terminating NUL. Fails when the stored string with its NUL
	// does not fit in `size` bytes.
	status_t Get(const char* name, char* value, size_t size);

	status_t Set(const char* name, rgb_color value);
	status_t Set(const char* name, int32 value);
	status_t Set(const char* name, uint8 value);
	status_t Set(const char* name, uint32 value);
	status_t Set(const char* name, BPoint value);
	status_t Set(const char* name, float value);
	status_t Set(const char* name, double value);
	status_t Set(const char* name, bool value);
	status_t Set(const char* name, const char* value);

	// True when the entry exists, whatever its type.
	bool HasAttr(const char* name);

private:
	template <typename T>
	status_t GetValue(const char* name, T* value, type_code type = kTypeCode<T>);
	template <typename T> status_t SetValue(const char* name, const T& value);

	status_t initStatus = B_NO_INIT;
};

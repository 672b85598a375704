/*
 * Moves typed values between memory and the attributes of a file. The fixed-size getters share one
 * template, which reads a whole value into a heap buffer before it touches the caller's variable,
 * while the setters write straight from their argument. Strings and bools have checks of their own
 * on reading, as a string varies in size and a bool must end up valid. The constructors leave
 * their outcome in initStatus, to be checked before the first read or write.
 */
#include "settings/PrefsDB.h"

#include <storage/Path.h>
#include <support/TypeConstants.h>

#include <cstdlib>
#include <cstring>

PrefsDB::PrefsDB(const char* path)
{
	initStatus = SetTo(path, B_READ_WRITE | B_CREATE_FILE);
}

// Each step runs only when the one before it succeeded, so initStatus keeps the first failure.
PrefsDB::PrefsDB(const char* name, directory_which which, uint32 openMode)
{
	BPath path;
	initStatus = find_directory(which, &path, true);
	if (initStatus != B_OK)
		return;
	initStatus = path.Append(name, true);
	if (initStatus != B_OK)
		return;
	initStatus = SetTo(path.Path(), openMode);
}

// The size is four bytes whatever `type` says, so `data` must point to at least that many.
status_t PrefsDB::SetDBEntry(const char* name, uint32 type, const void* data)
{
	if (data == nullptr)
		return B_ERROR;
	return WriteAttr(name, type, 0, data, 4) == 4 ? B_OK : B_ERROR;
}

void* PrefsDB::GetDBEntry(const char* name, attr_info info)
{
	// Sizes of zero or less are refused before the cast, which would turn a negative one into a
	// huge allocation.
	if (info.size <= 0 || size_t(info.size) > AttributeSet::kMaxFileSize)
		return nullptr;
	void* buffer = malloc(size_t(info.size));
	if (buffer == nullptr)
		return nullptr;
	// A short read is a failure too: 2 bytes read where 4 were asked for free the buffer and give
	// nullptr.
	if (ReadAttr(name, info.type, 0, buffer, size_t(info.size)) != info.size) {
		free(buffer);
		return nullptr;
	}
	return buffer;
}

// `type` is the code looked up in the file and may differ from T's own: a bool is read as a uint8
// under the bool code. T must be trivially copyable, as its bytes are copied in.
template <typename T> status_t PrefsDB::GetValue(const char* name, T* value, type_code type)
{
	if (value == nullptr)
		return B_ERROR;
	void* buffer = GetDBEntry(name, attr_info{type, sizeof(T)});
	if (buffer == nullptr)
		return B_ERROR;
	memcpy(value, buffer, sizeof(T));
	free(buffer);
	return B_OK;
}

template <typename T> status_t PrefsDB::SetValue(const char* name, const T& value)
{
	return WriteAttr(name, kTypeCode<T>, 0, &value, sizeof(T)) == ssize_t(sizeof(T)) ? B_OK
																					 : B_ERROR;
}

status_t PrefsDB::Get(const char* name, rgb_color* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, int32* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, uint8* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, uint32* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, BPoint* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, float* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, double* value)
{
	return GetValue(name, value);
}

status_t PrefsDB::Get(const char* name, bool* value)
{
	// Any stored byte but 0 is true, so a damaged byte cannot make an invalid bool.
	uint8 byte;
	if (value == nullptr || GetValue(name, &byte, kTypeCode<bool>) != B_OK)
		return B_ERROR;
	*value = byte != 0;
	return B_OK;
}

// Type and size are checked first, and the bytes reach `value` only when the last of them is NUL.
// "abc" is stored as 4 bytes, so `size` must be at least 4.
status_t PrefsDB::Get(const char* name, char* value, size_t size)
{
	attr_info info;
	if (value == nullptr || GetAttrInfo(name, &info) != B_OK || info.type != B_STRING_TYPE
		|| info.size <= 0 || size_t(info.size) > size)
		return B_ERROR;
	char* stored = static_cast<char*>(GetDBEntry(name, info));
	if (stored == nullptr)
		return B_ERROR;
	bool terminated = stored[info.size - 1] == '\0';
	if (terminated)
		memcpy(value, stored, size_t(info.size));
	free(stored);
	return terminated ? B_OK : B_ERROR;
}

status_t PrefsDB::Set(const char* name, rgb_color value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, int32 value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, uint8 value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, uint32 value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, BPoint value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, float value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, double value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, bool value)
{
	return SetValue(name, value);
}

status_t PrefsDB::Set(const char* name, const char* value)
{
	if (value == nullptr)
		return B_ERROR;
	// The NUL is counted, so even an empty string writes one byte; the getter refuses an entry of
	// size 0.
	size_t size = strlen(value) + 1;
	return WriteAttr(name, B_STRING_TYPE, 0, value, size) == ssize_t(size) ? B_OK : B_ERROR;
}

bool PrefsDB::HasAttr(const char* name)
{
	attr_info info;
	return GetAttrInfo(name, &info) == B_OK;
}

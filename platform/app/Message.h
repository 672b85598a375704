/*
 * Carries a code and a set of named values from one part of the program to another. The typed Add,
 * Find and Replace calls are the everyday face of the raw AddData, FindData and ReplaceData, which
 * take the type code and byte count from the caller. All values sit in one private list of fields.
 * The display server shows the usual path: make a message with its code, add fields, then send it
 * through a BMessenger.
 */
#pragma once

#include <app/AppDefs.h>
#include <graphics/GraphicsDefs.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>
#include <support/SupportDefs.h>
#include <support/TypeConstants.h>

#include <memory>
#include <string>
#include <vector>

// A `what` code and named, typed fields; a name may hold several values of its one type.
// Find* return B_NAME_NOT_FOUND, B_BAD_TYPE or B_BAD_INDEX and leave the output alone on failure.
class BMessage {
public:
	uint32 what = 0;

	BMessage();
	// Explicit, so that a bare number never turns into a message where a `const BMessage&` is
	// expected.
	explicit BMessage(uint32 what);
	// Written by hand because `fields` holds unique_ptrs, which cannot be copied.
	// DisplayServer::PostDrop relies on copying: it marks a copy with the drop point and leaves
	// the dragged message as it was.
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	// Its body must stand where Field is complete, since destroying `fields` deletes Field
	// objects.
	~BMessage();

	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	status_t GetInfo(const char* name, type_code* type, int32* count) const;
	status_t RemoveName(const char* name);
	void MakeEmpty();
	bool IsEmpty() const;
	int32 CountNames() const;

	status_t AddInt8(const char* name, int8 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddString(const char* name, const char* value);
	status_t AddPoint(const char* name, BPoint value);
	status_t AddRect(const char* name, BRect value);
	status_t AddPointer(const char* name, const void* value);
	status_t AddMessage(const char* name, const BMessage* value);

	status_t FindInt8(const char* name, int8* value) const;
	// The index reaches the further values of a name that was added more than once.
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindString(const char* name, const char** value) const;
	status_t FindString(const char* name, int32 index, const char** value) const;
	status_t FindPoint(const char* name, BPoint* value) const;
	status_t FindPoint(const char* name, int32 index, BPoint* value) const;
	status_t FindRect(const char* name, BRect* value) const;
	status_t FindRect(const char* name, int32 index, BRect* value) const;
	status_t FindPointer(const char* name, void** value) const;
	status_t FindPointer(const char* name, int32 index, void** value) const;
	status_t FindMessage(const char* name, BMessage* value) const;
	status_t FindMessage(const char* name, int32 index, BMessage* value) const;

	// Use these to change a value before sending a message again: a second Add would put another
	// value under the name instead. They take no index; ReplaceData does.
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceString(const char* name, const char* value);
	status_t ReplacePoint(const char* name, BPoint value);
	status_t ReplaceRect(const char* name, BRect value);
	status_t ReplacePointer(const char* name, const void* value);

	// Set on a message delivered by a drop: where it was dropped, in screen coordinates.
	bool WasDropped() const;
	// A BPoint has no value that means "none", so ask WasDropped first.
	BPoint DropPoint() const;
	// Marks the message as dropped at `where`, in place of any drop it was marked with before.
	void SetDropPoint(BPoint where);

private:
	struct Field;
	// Each field is allocated on its own, so its address stays the same while the vector grows.
	std::vector<std::unique_ptr<Field>> fields;
	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	Field* FieldForAdding(const char* name, type_code type, status_t* result);
	// These templates have no body here, so other sources can only go through the typed methods
	// above.
	template <typename T> status_t AddValue(const char* name, const T& value);
	template <typename T> status_t FindValue(const char* name, int32 index, T* value) const;
	template <typename T> status_t ReplaceValue(const char* name, const T& value);
};

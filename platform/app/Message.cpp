/*
 * Stores a message as a code plus a list of named fields, each holding one or more values of a
 * single type. The typed Add, Find and Replace methods are thin shells: simple values pass through
 * the AddValue, FindValue and ReplaceValue templates, which turn them into bytes for AddData,
 * FindData and ReplaceData. Strings go to those byte methods directly, while nested messages
 * bypass them and are kept as whole objects. Failures come back as status codes, and a failed add
 * leaves the existing fields as they were. No locking is done here, so threads that share a
 * message must arrange their own.
 */
#include <app/Message.h>

#include <support/TypeCode.h>

#include <cstring>
#include <utility>

// One name with its type and its values, each value kept as its bytes. Nested messages are kept
// as copies, so that a message holds no pointer into another.
struct BMessage::Field {
	// Unique within a message, because FieldForAdding reuses a field that already has the name.
	std::string name;
	// Set when the field is created and then kept; it also decides which of the two vectors below
	// is in use.
	type_code type = 0;
	std::vector<std::string> values;
	std::vector<BMessage> messages;

	int32 Count() const
	{
		return type == B_MESSAGE_TYPE ? int32(messages.size()) : int32(values.size());
	}
};

namespace {

constexpr const char* kDropPointName = "_drop_point_";

}  // namespace

// The special members are defined below Field because destroying the owned fields needs the
// complete type.
BMessage::BMessage() = default;

BMessage::BMessage(uint32 what) : what(what) {}

BMessage::BMessage(const BMessage& other) : what(other.what)
{
	// The fields are held by unique_ptr, so each is cloned by hand. Copying a Field copies its
	// nested messages through this same constructor, to any depth.
	for (const auto& field : other.fields)
		fields.push_back(std::make_unique<Field>(*field));
}

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this != &other) {
		// The copy is finished before the old fields go. This matters when the source is nested in
		// this very message, as in a FindMessage that writes its result into the message being
		// searched.
		BMessage copy(other);
		what = copy.what;
		fields = std::move(copy.fields);
	}
	return *this;
}

BMessage::~BMessage() = default;

BMessage::Field* BMessage::FindField(const char* name)
{
	// as_const selects the const overload; without it this method would call itself forever.
	return const_cast<Field*>(std::as_const(*this).FindField(name));
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// Comparing a std::string with a null pointer is undefined, so a null name simply matches
	// nothing and the finders report B_NAME_NOT_FOUND.
	if (name == nullptr)
		return nullptr;
	for (const auto& field : fields) {
		if (field->name == name)
			return field.get();
	}
	return nullptr;
}

// Returns the field to append to, creating it if the name is new, or null with the reason in
// result. Callers check their value first, so that a rejected value does not leave an empty field
// behind.
BMessage::Field* BMessage::FieldForAdding(const char* name, type_code type, status_t* result)
{
	*result = B_OK;
	// B_ANY_TYPE is the wildcard of FindData and so cannot be the type of a stored field.
	if (name == nullptr || type == B_ANY_TYPE) {
		*result = B_BAD_VALUE;
		return nullptr;
	}
	if (Field* field = FindField(name)) {
		// The first add fixes the type: after AddInt32 of "x", an AddString of "x" gets B_BAD_TYPE
		// and the number stays.
		if (field->type != type) {
			*result = B_BAD_TYPE;
			return nullptr;
		}
		return field;
	}
	auto field = std::make_unique<Field>();
	field->name = name;
	field->type = type;
	fields.push_back(std::move(field));
	return fields.back().get();
}

status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	// Nested messages must come through AddMessage, since Count looks only at the messages vector
	// for that type. Null data is accepted with a size of zero and adds an empty value.
	if (type == B_MESSAGE_TYPE || numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	status_t result;
	Field* field = FieldForAdding(name, type, &result);
	if (field != nullptr)
		field->values.emplace_back(static_cast<const char*>(data), size_t(numBytes));
	return result;
}

// Hands out a pointer into the message's own storage, not a copy. It must not be used after the
// value is replaced or removed, or after another value is added under the same name, which may
// move the stored bytes. Adding a different name leaves it valid, because each Field has its own
// allocation.
status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if ((type != B_ANY_TYPE && type != field->type) || field->type == B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (data == nullptr)
		return B_BAD_VALUE;
	*data = field->values[size_t(index)].data();
	if (numBytes != nullptr)
		*numBytes = ssize_t(field->values[size_t(index)].size());
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

// Overwrites an existing value and never creates one. The new value may differ in size from the
// old. Unlike FindData, it needs the exact type: B_ANY_TYPE gives B_BAD_TYPE.
status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	if (numBytes < 0 || (data == nullptr && numBytes > 0))
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type || type == B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	field->values[size_t(index)].assign(static_cast<const char*>(data), size_t(numBytes));
	return B_OK;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = field->Count();
	return B_OK;
}

status_t BMessage::RemoveName(const char* name)
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// Matching by address rather than by name means that name is not read while the field is being
	// destroyed.
	std::erase_if(fields, [field](const auto& f) { return f.get() == field; });
	return B_OK;
}

void BMessage::MakeEmpty()
{
	// The message code in what is kept.
	fields.clear();
}

bool BMessage::IsEmpty() const
{
	return fields.empty();
}

int32 BMessage::CountNames() const
{
	return int32(fields.size());
}

template <typename T> status_t BMessage::AddValue(const char* name, const T& value)
{
	// The raw memory of the value is stored, so T must be trivially copyable. T is deduced from
	// the parameter of the calling method, and that choice sets the type code.
	return AddData(name, kTypeCode<T>, &value, sizeof(T));
}

template <typename T> status_t BMessage::FindValue(const char* name, int32 index, T* value) const
{
	const void* data;
	ssize_t size;
	status_t result = FindData(name, kTypeCode<T>, index, &data, &size);
	if (result != B_OK)
		return result;
	// AddData accepts any length under any such type code, so the size is checked before copying;
	// 3 bytes stored under the code of a 4-byte type give B_BAD_VALUE.
	if (value == nullptr || size != ssize_t(sizeof(T)))
		return B_BAD_VALUE;
	// The stored bytes need not be aligned for T, so they are copied rather than read through a
	// cast pointer.
	std::memcpy(value, data, sizeof(T));
	return B_OK;
}

template <typename T> status_t BMessage::ReplaceValue(const char* name, const T& value)
{
	// Only the first value changes: with 5, 6, 7 stored, replacing with 9 leaves 9, 6, 7.
	return ReplaceData(name, kTypeCode<T>, 0, &value, sizeof(T));
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddValue(name, value);
}
status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddValue(name, value);
}
status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddValue(name, value);
}
status_t BMessage::AddUInt32(const char* name, uint32 value)
{
	return AddValue(name, value);
}
status_t BMessage::AddBool(const char* name, bool value)
{
	return AddValue(name, value);
}
status_t BMessage::AddFloat(const char* name, float value)
{
	return AddValue(name, value);
}
status_t BMessage::AddDouble(const char* name, double value)
{
	return AddValue(name, value);
}
status_t BMessage::AddPoint(const char* name, BPoint value)
{
	return AddValue(name, value);
}
status_t BMessage::AddRect(const char* name, BRect value)
{
	return AddValue(name, value);
}
// Only the address is stored, and copies of the message repeat it. The caller keeps the object
// alive for as long as a receiver may use it.
status_t BMessage::AddPointer(const char* name, const void* value)
{
	return AddValue(name, value);
}

status_t BMessage::AddString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The terminating zero is kept so that FindString can hand out the stored bytes.
	return AddData(name, B_STRING_TYPE, value, ssize_t(std::strlen(value) + 1));
}

status_t BMessage::AddMessage(const char* name, const BMessage* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	status_t result;
	Field* field = FieldForAdding(name, B_MESSAGE_TYPE, &result);
	if (field != nullptr)
		field->messages.push_back(*value);
	return result;
}

// The finders without an index read the first value under the name.
status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindUInt32(const char* name, uint32* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindUInt32(const char* name, int32 index, uint32* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindFloat(const char* name, float* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindDouble(const char* name, double* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindPoint(const char* name, BPoint* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindPoint(const char* name, int32 index, BPoint* value) const
{
	return FindValue(name, index, value);
}
status_t BMessage::FindRect(const char* name, BRect* value) const
{
	return FindValue(name, 0, value);
}
status_t BMessage::FindRect(const char* name, int32 index, BRect* value) const
{
	return FindValue(name, index, value);
}

status_t BMessage::FindPointer(const char* name, void** value) const
{
	return FindPointer(name, 0, value);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** value) const
{
	// Declared const void* so that FindValue uses the same type code as AddPointer, whose
	// parameter has that type.
	const void* pointer;
	status_t result = FindValue(name, index, &pointer);
	// A null value is accepted here, and the result then only tells whether such a pointer exists.
	if (result == B_OK && value != nullptr)
		*value = const_cast<void*>(pointer);
	return result;
}

status_t BMessage::FindString(const char* name, const char** value) const
{
	return FindString(name, 0, value);
}

status_t BMessage::FindString(const char* name, int32 index, const char** value) const
{
	const void* data;
	// The size is not needed: std::string keeps a zero after its data, so even text stored through
	// AddData without one is terminated.
	status_t result = FindData(name, B_STRING_TYPE, index, &data, nullptr);
	if (result != B_OK)
		return result;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = static_cast<const char*>(data);
	return B_OK;
}

status_t BMessage::FindMessage(const char* name, BMessage* value) const
{
	return FindMessage(name, 0, value);
}

// Fills value with a deep copy, so later changes to it do not reach the stored message.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* value) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != B_MESSAGE_TYPE)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->Count())
		return B_BAD_INDEX;
	if (value == nullptr)
		return B_BAD_VALUE;
	*value = field->messages[size_t(index)];
	return B_OK;
}

status_t BMessage::ReplaceInt8(const char* name, int8 value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceUInt32(const char* name, uint32 value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceDouble(const char* name, double value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplacePoint(const char* name, BPoint value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplaceRect(const char* name, BRect value)
{
	return ReplaceValue(name, value);
}
status_t BMessage::ReplacePointer(const char* name, const void* value)
{
	return ReplaceValue(name, value);
}

status_t BMessage::ReplaceString(const char* name, const char* value)
{
	if (value == nullptr)
		return B_BAD_VALUE;
	// The count includes the terminating zero, as in AddString: "abc" is stored as 4 bytes.
	return ReplaceData(name, B_STRING_TYPE, 0, value, ssize_t(std::strlen(value) + 1));
}

bool BMessage::WasDropped() const
{
	// The drop point is an ordinary field, so its presence is the flag. It is copied with the
	// message, counted by CountNames and removed by MakeEmpty.
	BPoint point;
	return FindPoint(kDropPointName, &point) == B_OK;
}

BPoint BMessage::DropPoint() const
{
	BPoint point;
	// The status is ignored: without a drop point, the default-constructed point is returned, so
	// call WasDropped to tell the cases apart.
	FindPoint(kDropPointName, &point);
	return point;
}

void BMessage::SetDropPoint(BPoint where)
{
	// AddPoint appends and FindPoint reads the first value, so without this removal a second call
	// would still report the old point. On the first call there is nothing to remove, and that
	// status is ignored.
	RemoveName(kDropPointName);
	AddPoint(kDropPointName, where);
}

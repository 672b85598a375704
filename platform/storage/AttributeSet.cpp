/*
 * Holds a set of named, typed byte strings and converts it to and from one checksummed byte block.
 * Parse fills the map only after the whole block has checked out, and Serialize writes the same
 * layout back in the map's name order. Between the two, Write and Remove keep serializedSize equal
 * to the length Serialize would produce, so size limits are tested without building the block.
 * MakeRoom relies on that running total to decide which entries must go before a Write.
 */
#include <storage/AttributeSet.h>

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace {

constexpr uint8 kMagic[8] = {'B', 'V', 'L', 'K', 'a', 't', 't', 'r'};
constexpr uint32 kVersion = 1;
// Name length, type code and value length.
constexpr size_t kEntryOverhead = 2 + 4 + 4;

uint32 Crc32(std::span<const uint8> bytes)
{
	return uint32(crc32_z(0, bytes.data(), bytes.size()));
}

// Reads little-endian numbers from the front of a span; any read past its end sets `failed`.
class Reader {
public:
	explicit Reader(std::span<const uint8> bytes) : bytes(bytes) {}

	// Folds the bytes from last to first, so 2C 01 gives 0x012C, or 300. A failed Take yields an
	// empty field and therefore 0; callers must look at `failed` to tell that from a stored 0.
	uint32 Number(size_t size)
	{
		std::span<const uint8> field = Take(size);
		uint32 value = 0;
		for (size_t i = field.size(); i > 0; i--)
			value = (value << 8) | field[i - 1];
		return value;
	}

	std::span<const uint8> Take(size_t size)
	{
		if (size > bytes.size()) {
			failed = true;
			// Dropping the rest makes later non-empty reads fail too, so a caller may do several
			// reads and test `failed` once. AtEnd is then true as well, so it proves nothing by
			// itself.
			bytes = {};
			return {};
		}
		std::span<const uint8> field = bytes.first(size);
		bytes = bytes.subspan(size);
		return field;
	}

	bool AtEnd() const { return bytes.empty(); }

	bool failed = false;

private:
	std::span<const uint8> bytes;
};

void PutNumber(std::vector<uint8>* out, uint32 value, size_t size)
{
	for (size_t i = 0; i < size; i++)
		out->push_back(uint8(value >> (8 * i)));
}

}  // namespace

AttributeSet::ParseResult AttributeSet::Parse(std::span<const uint8> bytes)
{
	// The set is reset before any check, so every early return leaves it empty with a matching
	// size.
	entries.clear();
	serializedSize = kHeaderSize + kCheckSize;
	if (bytes.empty())
		return {};

	// Comparing only the bytes present lets a file cut off inside the magic count as Damaged
	// rather than Foreign.
	size_t magicSize = std::min(bytes.size(), sizeof(kMagic));
	if (memcmp(bytes.data(), kMagic, magicSize) != 0)
		return {Verdict::Foreign, "not in the attribute format"};
	if (bytes.size() > kMaxFileSize)
		return {Verdict::Foreign, "too large for an attribute file"};
	if (bytes.size() < kHeaderSize + kCheckSize)
		return {Verdict::Damaged, "truncated"};

	Reader header(bytes.subspan(sizeof(kMagic)));
	uint32 version = header.Number(4);
	uint32 count = header.Number(4);
	// Tested ahead of the check sum, so an unknown version is reported as Foreign whatever its
	// remaining bytes hold.
	if (version != kVersion)
		return {Verdict::Foreign, "an unknown version of the attribute format"};

	std::span<const uint8> checked = bytes.first(bytes.size() - kCheckSize);
	if (Reader(bytes.last(kCheckSize)).Number(kCheckSize) != Crc32(checked))
		return {Verdict::Damaged, "its check sum does not match: truncated or overwritten"};

	std::map<std::string, Entry, std::less<>> found;
	Reader reader(checked.subspan(kHeaderSize));
	for (uint32 i = 0; i < count && !reader.failed; i++) {
		std::span<const uint8> name = reader.Take(reader.Number(2));
		Entry entry;
		entry.type = reader.Number(4);
		std::span<const uint8> value = reader.Take(reader.Number(4));
		entry.value.assign(value.begin(), value.end());
		std::string key(name.begin(), name.end());
		// emplace refuses a name already present, so duplicate entries make the block Damaged
		// instead of one silently winning.
		if (reader.failed || !ValidName(key) || !found.emplace(std::move(key), entry).second)
			return {Verdict::Damaged, "inconsistent entries"};
	}
	// Bytes left over after `count` entries are an error too.
	if (reader.failed || !reader.AtEnd())
		return {Verdict::Damaged, "inconsistent entries"};
	entries = std::move(found);
	serializedSize = checked.size() + kCheckSize;
	return {};
}

std::vector<uint8> AttributeSet::Serialize() const
{
	std::vector<uint8> out(std::begin(kMagic), std::end(kMagic));
	out.reserve(serializedSize);
	PutNumber(&out, kVersion, 4);
	PutNumber(&out, uint32(entries.size()), 4);
	for (const auto& [name, entry] : entries) {
		PutNumber(&out, uint32(name.size()), 2);
		out.insert(out.end(), name.begin(), name.end());
		PutNumber(&out, entry.type, 4);
		PutNumber(&out, uint32(entry.value.size()), 4);
		out.insert(out.end(), entry.value.begin(), entry.value.end());
	}
	PutNumber(&out, Crc32(out), kCheckSize);
	return out;
}

ssize_t AttributeSet::Read(const char* name, type_code type, off_t offset, void* buffer,
	size_t length) const
{
	if (name == nullptr || offset < 0 || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	const Entry* entry = Find(name);
	if (entry == nullptr)
		return B_ENTRY_NOT_FOUND;
	if (entry->type != type)
		return B_BAD_TYPE;
	// Reading at or past the end, or from an empty value, gives 0 rather than an error. This also
	// keeps the subtraction below from wrapping: 10 bytes at offset 8 leave 2, even if 4 are asked
	// for.
	if (uint64(offset) >= entry->value.size())
		return 0;
	size_t count = std::min(length, entry->value.size() - size_t(offset));
	if (count > 0)
		memcpy(buffer, entry->value.data() + offset, count);
	return ssize_t(count);
}

ssize_t AttributeSet::Write(const char* name, type_code type, const void* buffer, size_t length)
{
	if (name == nullptr || !ValidName(name) || (buffer == nullptr && length > 0))
		return B_BAD_VALUE;
	const Entry* old = Find(name);
	size_t oldSize = old ? EntrySize(name, old->value.size()) : 0;
	size_t newSize = EntrySize(name, length);
	// The old entry's share is taken off first, since it will be replaced. In an empty set of 20
	// bytes, a 5-byte value named "abc" adds 10 + 3 + 5, giving 38.
	if (length > kMaxFileSize || serializedSize - oldSize + newSize > kMaxFileSize)
		return B_DEVICE_FULL;
	// Reached only once the size is accepted, because operator[] creates a missing entry and a
	// refused write must leave none behind.
	Entry& entry = entries[name];
	entry.type = type;
	const uint8* bytes = static_cast<const uint8*>(buffer);
	entry.value.assign(bytes, bytes + length);
	serializedSize = serializedSize - oldSize + newSize;
	return ssize_t(length);
}

status_t AttributeSet::GetInfo(const char* name, attr_info* info) const
{
	if (name == nullptr || info == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(name);
	if (entry == nullptr)
		return B_ENTRY_NOT_FOUND;
	info->type = entry->type;
	info->size = off_t(entry->value.size());
	return B_OK;
}

status_t AttributeSet::Remove(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Entry* entry = Find(name);
	if (entry == nullptr)
		return B_ENTRY_NOT_FOUND;
	// Must precede the erase, which destroys what `entry` points to.
	serializedSize -= EntrySize(name, entry->value.size());
	entries.erase(entries.find(name));
	return B_OK;
}

bool AttributeSet::MakeRoom(const char* name, size_t length, const std::set<std::string>& keep)
{
	if (name == nullptr || !ValidName(name) || length > kMaxFileSize)
		return false;
	// `needed` is the total size as if the write had already happened; the write itself is left to
	// the caller.
	const Entry* old = Find(name);
	size_t needed =
		serializedSize - (old ? EntrySize(name, old->value.size()) : 0) + EntrySize(name, length);
	std::vector<std::pair<size_t, std::string>> removable;
	size_t freeable = 0;
	for (const auto& [entryName, entry] : entries) {
		if (entryName != name && !keep.contains(entryName)) {
			removable.emplace_back(EntrySize(entryName, entry.value.size()), entryName);
			freeable += removable.back().first;
		}
	}
	// Decided before anything is removed, so failure leaves the set untouched.
	if (needed - freeable > kMaxFileSize)
		return false;
	// Reverse iterators sort in descending order; equal sizes go by name, last first, so the
	// choice is repeatable. If 100 bytes too many are needed and entries of 300 and 50 are
	// removable, only the 300 goes.
	std::sort(removable.rbegin(), removable.rend());
	for (const auto& [size, entryName] : removable) {
		if (needed <= kMaxFileSize)
			break;
		Remove(entryName.c_str());
		needed -= size;
	}
	return true;
}

std::vector<std::string> AttributeSet::Names() const
{
	std::vector<std::string> names;
	for (const auto& [name, entry] : entries)
		names.push_back(name);
	return names;
}

bool AttributeSet::ValidName(std::string_view name)
{
	// The length limit fits the 2-byte length field. A name containing a zero byte could not be
	// reached through the C-string parameters.
	return !name.empty() && name.size() <= kMaxNameLength
		&& name.find('\0') == std::string_view::npos;
}

size_t AttributeSet::EntrySize(std::string_view name, size_t length)
{
	return kEntryOverhead + name.size() + length;
}

const AttributeSet::Entry* AttributeSet::Find(const char* name) const
{
	// The map's transparent comparator accepts a string_view, so no temporary string is built.
	auto found = entries.find(std::string_view(name));
	return found == entries.end() ? nullptr : &found->second;
}

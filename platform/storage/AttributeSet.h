#pragma once

#include <storage/StorageDefs.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Named, typed entries in memory, and the file format that holds them. The format, all numbers
// little-endian:
//   "BVLKattr"  version (uint32, 1)  entry count (uint32)
//   per entry: name length (uint16, 1..255), name, type code (uint32), value length (uint32), value
//   CRC-32 (IEEE) of everything before it (uint32)
// Entries are kept sorted by name, so the same entries always give the same bytes.
class AttributeSet {
public:
	enum class Verdict { Ours, Damaged, Foreign };
	struct ParseResult {
		Verdict verdict = Verdict::Ours;
		const char* reason = "";  // why it is not ours, for the user
	};

	static constexpr size_t kMaxNameLength = 255;
	static constexpr size_t kMaxFileSize = 1 << 20;

	// Takes the entries from `bytes`; no bytes at all are an empty set. Anything but Ours
	// leaves the set empty.
	ParseResult Parse(std::span<const uint8> bytes);
	std::vector<uint8> Serialize() const;

	// As BNode::ReadAttr, WriteAttr, GetAttrInfo and RemoveAttr.
	ssize_t Read(const char* name, type_code type, off_t offset, void* buffer, size_t length) const;
	ssize_t Write(const char* name, type_code type, const void* buffer, size_t length);
	status_t GetInfo(const char* name, attr_info* info) const;
	status_t Remove(const char* name);
	// Removes entries, the largest first and none named in `keep`, until `length` bytes written as
	// `name` fit in kMaxFileSize. False, with nothing removed, when they cannot fit even so.
	bool MakeRoom(const char* name, size_t length, const std::set<std::string>& keep);

	std::vector<std::string> Names() const;
	bool operator==(const AttributeSet& other) const = default;

private:
	struct Entry {
		type_code type = 0;
		std::vector<uint8> value;
		bool operator==(const Entry& other) const = default;
	};
	static bool ValidName(std::string_view name);
	static size_t EntrySize(std::string_view name, size_t length);
	const Entry* Find(const char* name) const;

	std::map<std::string, Entry, std::less<>> entries;
	size_t serializedSize = kHeaderSize + kCheckSize;

	static constexpr size_t kHeaderSize = 16;
	static constexpr size_t kCheckSize = 4;
};

/*
 * Checks attribute sets both as tables of named, typed values and as the bytes of a file. RawFile
 * builds files by hand, so that Serialize and Parse are held to a separate account of the format
 * and not just to each other. The format tests compare those bytes and give Parse files that are
 * foreign, cut or inconsistent. The entry tests cover reading, replacing and removing, and the
 * size limit that Write and MakeRoom keep. Refused changes are compared with a copy or a fresh
 * sample, as they must leave the set as it was.
 */
#include <storage/AttributeSet.h>
#include <support/TypeConstants.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8>;
using Verdict = AttributeSet::Verdict;

constexpr type_code kRawType = four_cc("RAWT");

// Writes the lowest byte first and drops what does not fit in size bytes: 256 in two bytes becomes
// 0, 1.
void PutNumber(Bytes* out, uint32 value, int size)
{
	for (int i = 0; i < size; i++)
		out->push_back(uint8(value >> (8 * i)));
}

struct RawEntry {
	std::string name;
	uint32 type;
	std::string value;
};

// A file in the attribute format, built by hand; the check is zlib's CRC-32, so the set's own
// check must be the standard one.
Bytes RawFile(const std::vector<RawEntry>& entries, uint32 count, uint32 version = 1)
{
	// The header takes 16 bytes: 8 of magic, 4 of version and 4 of count. An entry takes 10 bytes
	// besides its name and value: 2 for the name's length, 4 for the type and 4 for the value's
	// length. Tests below rely on these sizes for their offsets.
	Bytes out = {'B', 'V', 'L', 'K', 'a', 't', 't', 'r'};
	PutNumber(&out, version, 4);
	// The count comes from the caller, not from the entries, so that a test can make the two
	// disagree.
	PutNumber(&out, count, 4);
	for (const RawEntry& entry : entries) {
		PutNumber(&out, uint32(entry.name.size()), 2);
		out.insert(out.end(), entry.name.begin(), entry.name.end());
		PutNumber(&out, entry.type, 4);
		PutNumber(&out, uint32(entry.value.size()), 4);
		out.insert(out.end(), entry.value.begin(), entry.value.end());
	}
	// The check covers all bytes before it, header included, so it must be added last.
	PutNumber(&out, uint32(crc32(0, out.data(), uInt(out.size()))), 4);
	return out;
}

Bytes RawFile(const std::vector<RawEntry>& entries)
{
	return RawFile(entries, uint32(entries.size()));
}

// Gathers the awkward cases: a value without bytes, a name of the greatest length, and a value
// with a NUL and a high byte in it.
AttributeSet SampleSet()
{
	AttributeSet set;
	uint32 number = 0xDEADBEEF;
	set.Write("numfireworks", B_UINT32_TYPE, &number, sizeof(number));
	set.Write("empty", B_STRING_TYPE, nullptr, 0);
	std::string longName(AttributeSet::kMaxNameLength, 'n');
	set.Write(longName.c_str(), kRawType, "\0\1\2\xff", 4);
	return set;
}

// Gives the error a text of its own, so that a failed read is not taken for an empty value. Values
// longer than the buffer come back cut to 64 bytes.
std::string Value(const AttributeSet& set, const char* name, type_code type)
{
	char buffer[64];
	ssize_t count = set.Read(name, type, 0, buffer, sizeof(buffer));
	return count < 0 ? "<error>" : std::string(buffer, size_t(count));
}

}  // namespace

// Stored files depend on these exact bytes: a change of the format must be a new version.
TEST(AttributeSetFormat, SerializesToTheDocumentedBytes)
{
	AttributeSet set;
	// Written as b, then a, but expected as a, then b: the file is ordered by name, not by time of
	// writing.
	set.Write("b", B_BOOL_TYPE, "\1", 1);
	set.Write("a", B_UINT32_TYPE, "\1\2\3\4", 4);
	Bytes expected = RawFile({{"a", B_UINT32_TYPE, "\1\2\3\4"}, {"b", B_BOOL_TYPE, "\1"}});
	EXPECT_EQ(set.Serialize(), expected);
}

TEST(AttributeSetFormat, RoundTripsEveryEntry)
{
	AttributeSet set = SampleSet();
	AttributeSet parsed;
	EXPECT_EQ(parsed.Parse(set.Serialize()).verdict, Verdict::Ours);
	EXPECT_EQ(parsed, set);
	EXPECT_EQ(Value(parsed, std::string(255, 'n').c_str(), kRawType), std::string("\0\1\2\xff", 4));
	EXPECT_EQ(Value(parsed, "empty", B_STRING_TYPE), "");
	EXPECT_EQ(parsed.Serialize(), set.Serialize());
}

TEST(AttributeSetFormat, NoBytesAreAnEmptySetOfOurs)
{
	// Starts from a filled set to show that parsing nothing also drops the old entries.
	AttributeSet set = SampleSet();
	EXPECT_EQ(set.Parse({}).verdict, Verdict::Ours);
	EXPECT_TRUE(set.Names().empty());
}

TEST(AttributeSetFormat, RefusesWhatIsNotWholeAndOurs)
{
	// The length is given because the string would otherwise end at its first NUL.
	Bytes valid = RawFile({{"numfireworks", B_UINT32_TYPE, std::string("\x08\0\0\0", 4)},
		{"standard", B_BOOL_TYPE, "\1"}});
	// Flipping bits guarantees a byte that differs from the valid one.
	auto changed = [&](size_t offset, uint8 bits) {
		Bytes bytes = valid;
		bytes[offset] ^= bits;
		return bytes;
	};
	auto truncated = [&](size_t size) { return Bytes(valid.begin(), valid.begin() + size); };
	std::string text = "numfireworks=8\n";
	// Foreign is for a wrong magic, an unknown version or too large a file; a file that only
	// breaks off, even inside the magic, is Damaged. Offset 18 is the first letter of the first
	// name, after the 16 bytes of header and 2 of name length. The fifth byte from the end is the
	// last value byte, just before the 4 of the check. Cutting 9 bytes takes the check, that value
	// and its length field.
	struct Case {
		const char* what;
		Bytes bytes;
		Verdict verdict;
	} cases[] = {
		{"a text file", Bytes(text.begin(), text.end()), Verdict::Foreign},
		{"one foreign byte", Bytes{'x'}, Verdict::Foreign},
		{"another magic", changed(3, 0x20), Verdict::Foreign},
		{"an unknown version", RawFile({}, 0, 2), Verdict::Foreign},
		{"too large a file",
			[] {
				// Starts with a sound header, so only the size, one byte over the limit, can be
				// the reason to refuse it.
				Bytes big = RawFile({});
				big.resize(AttributeSet::kMaxFileSize + 1);
				return big;
			}(),
			Verdict::Foreign},
		{"the magic alone", truncated(8), Verdict::Damaged},
		{"part of the magic", truncated(3), Verdict::Damaged},
		{"cut inside an entry", truncated(valid.size() - 9), Verdict::Damaged},
		{"cut before the check", truncated(valid.size() - 1), Verdict::Damaged},
		{"a value bit flipped", changed(valid.size() - 5, 0x01), Verdict::Damaged},
		{"a name bit flipped", changed(18, 0x40), Verdict::Damaged},
		{"the check changed", changed(valid.size() - 1, 0x80), Verdict::Damaged},
		{"bytes appended",
			[&] {
				Bytes longer = valid;
				longer.push_back(0);
				return longer;
			}(),
			Verdict::Damaged},
		// Sound checks but inconsistent contents: only a faulty writer makes these.
		{"more entries counted than present", RawFile({{"a", B_BOOL_TYPE, "\1"}}, 2),
			Verdict::Damaged},
		{"fewer entries counted than present", RawFile({{"a", B_BOOL_TYPE, "\1"}}, 0),
			Verdict::Damaged},
		{"the same name twice",
			RawFile({{"a", B_BOOL_TYPE, "\1"}, {"a", B_BOOL_TYPE, std::string(1, '\0')}}),
			Verdict::Damaged},
		{"an empty name", RawFile({{"", B_BOOL_TYPE, "\1"}}), Verdict::Damaged},
		{"a NUL inside a name", RawFile({{std::string("a\0b", 3), B_BOOL_TYPE, "\1"}}),
			Verdict::Damaged},
		{"a name too long", RawFile({{std::string(256, 'n'), B_BOOL_TYPE, "\1"}}),
			Verdict::Damaged},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// The set is filled first, so finding no names afterwards shows that a refused file clears
		// it.
		AttributeSet set = SampleSet();
		AttributeSet::ParseResult result = set.Parse(test.bytes);
		EXPECT_EQ(result.verdict, test.verdict);
		EXPECT_STRNE(result.reason, "");
		EXPECT_TRUE(set.Names().empty());
		// What is left is a sound empty set that takes new entries.
		EXPECT_EQ(set.Write("a", B_BOOL_TYPE, "\1", 1), 1);
		AttributeSet reparsed;
		EXPECT_EQ(reparsed.Parse(set.Serialize()).verdict, Verdict::Ours);
	}
}

TEST(AttributeSetEntries, ReadGivesTheSmallerOfAskedAndStored)
{
	AttributeSet set;
	set.Write("four", B_UINT32_TYPE, "\1\2\3\4", 4);
	// With 4 bytes stored, a read of 8 at offset 2 gives the 2 that are left. At the end or past
	// it a read gives 0 bytes, which is no error; only a negative offset is.
	struct Case {
		off_t offset;
		size_t length;
		ssize_t count;
		std::string bytes;
	} cases[] = {
		{0, 1, 1, "\1"},
		{0, 4, 4, "\1\2\3\4"},
		{0, 8, 4, "\1\2\3\4"},
		{0, 0, 0, ""},
		{2, 8, 2, "\3\4"},
		{4, 8, 0, ""},
		{100, 8, 0, ""},
		{-1, 8, B_BAD_VALUE, ""},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(testing::Message() << "offset " << test.offset << ", length " << test.length);
		char buffer[8] = {};
		ssize_t count = set.Read("four", B_UINT32_TYPE, test.offset, buffer, test.length);
		EXPECT_EQ(count, test.count);
		// A negative count must not reach the string, where it would turn into a huge size.
		if (count > 0) {
			EXPECT_EQ(std::string(buffer, size_t(count)), test.bytes);
		}
	}
}

TEST(AttributeSetEntries, ReadNeedsTheEntryAndItsType)
{
	AttributeSet set;
	set.Write("gravity", B_FLOAT_TYPE, "\0\0\0\x40", 4);
	char buffer[4];
	// A wrong type is told apart from a missing entry, and the value is not converted.
	EXPECT_EQ(set.Read("gravity", B_UINT32_TYPE, 0, buffer, 4), B_BAD_TYPE);
	EXPECT_EQ(set.Read("missing", B_FLOAT_TYPE, 0, buffer, 4), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(set.Read(nullptr, B_FLOAT_TYPE, 0, buffer, 4), B_BAD_VALUE);
	EXPECT_EQ(set.Read("gravity", B_FLOAT_TYPE, 0, nullptr, 4), B_BAD_VALUE);
	attr_info info;
	EXPECT_EQ(set.GetInfo("missing", &info), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(set.GetInfo("gravity", &info), B_OK);
	EXPECT_EQ(info.type, B_FLOAT_TYPE);
	EXPECT_EQ(info.size, 4);
}

TEST(AttributeSetEntries, WriteReplacesTheWholeEntry)
{
	AttributeSet set;
	set.Write("standard", B_UINT32_TYPE, "\1\2\3\4", 4);
	// The new value is shorter and of another type, so any trace of the old 4 bytes would show in
	// the size or the type.
	EXPECT_EQ(set.Write("standard", B_BOOL_TYPE, "\0", 1), 1);
	attr_info info;
	ASSERT_EQ(set.GetInfo("standard", &info), B_OK);
	EXPECT_EQ(info.type, B_BOOL_TYPE);
	EXPECT_EQ(info.size, 1);
	EXPECT_EQ(Value(set, "standard", B_BOOL_TYPE), std::string(1, '\0'));
	EXPECT_EQ(set.Remove("standard"), B_OK);
	EXPECT_EQ(set.Remove("standard"), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(set.GetInfo("standard", &info), B_ENTRY_NOT_FOUND);
}

TEST(AttributeSetEntries, WriteRefusesBadNamesAndLeavesTheSetAsItWas)
{
	std::string tooLong(AttributeSet::kMaxNameLength + 1, 'n');
	const char* names[] = {nullptr, "", tooLong.c_str()};
	for (const char* name : names) {
		SCOPED_TRACE(name ? name : "(null)");
		AttributeSet set = SampleSet();
		EXPECT_EQ(set.Write(name, B_BOOL_TYPE, "\1", 1), B_BAD_VALUE);
		EXPECT_EQ(set, SampleSet());
	}
	AttributeSet set;
	// A null value is refused only when it claims to have bytes; SampleSet writes one of length 0.
	EXPECT_EQ(set.Write("a", B_BOOL_TYPE, nullptr, 1), B_BAD_VALUE);
}

// Every file the set writes must be one it can read back.
TEST(AttributeSetEntries, WriteKeepsTheFileWithinItsLimit)
{
	AttributeSet set;
	std::vector<uint8> big(AttributeSet::kMaxFileSize / 2);
	ASSERT_EQ(set.Write("first", kRawType, big.data(), big.size()), ssize_t(big.size()));
	AttributeSet before = set;
	// Two halves of the limit cannot both fit, since the header, the entry fields and the check
	// need room too.
	EXPECT_EQ(set.Write("second", kRawType, big.data(), big.size()), B_DEVICE_FULL);
	EXPECT_EQ(set, before);
	// Replacing an entry counts only its new size.
	ASSERT_EQ(set.Write("first", kRawType, big.data(), big.size() - 64), ssize_t(big.size() - 64));
	// Takes off the 10 bytes of fixed fields and the 4 letters of "last", so that the file ends
	// exactly at the limit.
	std::vector<uint8> rest(AttributeSet::kMaxFileSize - set.Serialize().size() - 10 - 4);
	ASSERT_EQ(set.Write("last", kRawType, rest.data(), rest.size()), ssize_t(rest.size()));
	EXPECT_EQ(set.Serialize().size(), AttributeSet::kMaxFileSize);
	AttributeSet parsed;
	EXPECT_EQ(parsed.Parse(set.Serialize()).verdict, Verdict::Ours);
	// Even an entry without a value needs room: 10 bytes of fields and 1 of name.
	EXPECT_EQ(set.Write("x", kRawType, "", 0), B_DEVICE_FULL);
}

// A full set makes room for a write by dropping its largest entries, but never those it is told
// to keep, and nothing at all when that would not be enough.
TEST(AttributeSetEntries, MakeRoomDropsTheLargestEntriesNotKept)
{
	// The three big values come to 200 bytes less than three thirds. Header, check, entry fields,
	// names and the small value use 81 of those, which leaves about 119. The new entry needs 10 +
	// 3 + 200 = 213, so it does not fit.
	const size_t third = AttributeSet::kMaxFileSize / 3;
	std::vector<uint8> bytes(third);
	AttributeSet full;
	for (const char* name : {"kept", "large", "larger"}) {
		size_t size = std::string(name) == "larger" ? third : third - 100;
		ASSERT_EQ(full.Write(name, kRawType, bytes.data(), size), ssize_t(size));
	}
	ASSERT_EQ(full.Write("small", kRawType, "s", 1), 1);
	ASSERT_EQ(full.Write("new", kRawType, bytes.data(), 200), B_DEVICE_FULL);

	AttributeSet set = full;
	// Dropping "larger" alone gives enough room, so "large" must stay.
	ASSERT_TRUE(set.MakeRoom("new", 200, {"kept"}));
	EXPECT_EQ(set.Names(), (std::vector<std::string>{"kept", "large", "small"}));
	EXPECT_EQ(set.Write("new", kRawType, bytes.data(), 200), 200);

	// Growing an entry that is there counts only the growth.
	set = full;
	// Growing from 1 byte to 150 needs 149 more, still over the 119 or so that are free, so one
	// entry has to go.
	ASSERT_TRUE(set.MakeRoom("small", 150, {}));
	EXPECT_EQ(set.Names(), (std::vector<std::string>{"kept", "large", "small"}));

	set = full;
	EXPECT_FALSE(set.MakeRoom("new", 200, {"kept", "large", "larger", "small"}));
	EXPECT_EQ(set, full);
	// A value as large as the whole file leaves no room for the header, so dropping everything
	// would not help.
	EXPECT_FALSE(set.MakeRoom("huge", AttributeSet::kMaxFileSize, {}));
	EXPECT_EQ(set, full);
}

// Parses arbitrary bytes as an attribute file, then reads back every entry it finds.
#include <storage/AttributeSet.h>

#include <zlib.h>

#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
	if (!condition)
		abort();
}

void Exercise(std::span<const uint8> bytes)
{
	AttributeSet set;
	if (set.Parse(bytes).verdict != AttributeSet::Verdict::Ours) {
		Check(set.Names().empty());
		return;
	}
	for (const std::string& name : set.Names()) {
		attr_info info;
		Check(set.GetInfo(name.c_str(), &info) == B_OK);
		std::vector<uint8> buffer(size_t(info.size) + 1);
		Check(set.Read(name.c_str(), info.type, 0, buffer.data(), buffer.size()) == info.size);
		off_t middle = info.size / 2;
		Check(set.Read(name.c_str(), info.type, middle, buffer.data(), 1)
			== (info.size > middle ? 1 : 0));
		Check(set.Read(name.c_str(), info.type ^ 1, 0, buffer.data(), 1) == B_BAD_TYPE);
	}
	// Whatever was read must be stored back unchanged.
	AttributeSet reparsed;
	Check(reparsed.Parse(set.Serialize()).verdict == AttributeSet::Verdict::Ours);
	Check(reparsed == set);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	Exercise({data, size});
	// Mutated bytes almost never keep a matching check, which would hide the entries behind it:
	// so the same bytes again, with the right check in their last four.
	if (size >= 4) {
		std::vector<uint8> bytes(data, data + size);
		uint32 check = uint32(crc32(0, bytes.data(), uInt(size - 4)));
		for (size_t i = 0; i < 4; i++)
			bytes[size - 4 + i] = uint8(check >> (8 * i));
		Exercise(bytes);
	}
	return 0;
}

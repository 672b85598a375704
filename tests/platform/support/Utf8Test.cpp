// The one UTF-8 decoder, which fonts and text fields read their text with: every edge of the
// well-formed ranges, and each kind of ill-formed sequence.
#include <support/Utf8.h>

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(Utf8, DecodesWellFormedCharactersAndRefusesEveryIllFormedSequence)
{
	struct Case {
		std::string_view bytes;
		char32_t code;
		size_t length;  // 0: refused
	};
	using namespace std::string_view_literals;
	const Case cases[] = {
		{"a"sv, U'a', 1}, {"\x7f"sv, 0x7f, 1}, {"\0"sv, 0, 1}, {"\xc2\x80"sv, 0x80, 2},
		{"\xdf\xbf"sv, 0x7ff, 2}, {"\xe0\xa0\x80"sv, 0x800, 3}, {"\xed\x9f\xbf"sv, 0xd7ff, 3},
		{"\xee\x80\x80"sv, 0xe000, 3}, {"\xef\xbf\xbf"sv, 0xffff, 3},
		{"\xf0\x90\x80\x80"sv, 0x10000, 4}, {"\xf4\x8f\xbf\xbf"sv, 0x10ffff, 4},
		{"\xe2\x82\xac and more"sv, 0x20ac, 3},  // only the first character
		{""sv, 0, 0}, {"\x80"sv, 0, 0},          // a continuation byte alone
		{"\xc0\xaf"sv, 0, 0},                    // overlong, two bytes
		{"\xc1\xbf"sv, 0, 0},                    // overlong, two bytes
		{"\xe0\x9f\xbf"sv, 0, 0},                // overlong, three bytes
		{"\xf0\x8f\xbf\xbf"sv, 0, 0},            // overlong, four bytes
		{"\xed\xa0\x80"sv, 0, 0},                // the first surrogate
		{"\xed\xbf\xbf"sv, 0, 0},                // the last surrogate
		{"\xf4\x90\x80\x80"sv, 0, 0},            // past U+10FFFF
		{"\xf5\x80\x80\x80"sv, 0, 0},            // a byte that starts nothing
		{"\xff"sv, 0, 0}, {"\xe2\x82"sv, 0, 0},  // cut short
		{"\xf0\x9f\x8e"sv, 0, 0},                // cut short
		{"\xe2\x28\xa1"sv, 0, 0},                // not followed by a continuation byte
		{"\xc3\0"sv, 0, 0},                      // nor by the end of a C string
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
		const Utf8Character character = DecodeUtf8(c.bytes);
		EXPECT_EQ(character.length, c.length);
		if (c.length > 0) {
			EXPECT_EQ(character.code, c.code);
		}
	}
}

}  // namespace

#pragma once

#include <support/SupportDefs.h>

#include <string_view>

// The character at the front of UTF-8 text: its code point and its length in bytes. The length
// is 0 when the bytes there are no well-formed character: a byte that starts none, a sequence cut
// short, an overlong form, a surrogate or a code point past U+10FFFF.
struct Utf8Character {
	char32_t code = 0;
	size_t length = 0;
};

inline Utf8Character DecodeUtf8(std::string_view text)
{
	if (text.empty())
		return {};
	const uint8 lead = uint8(text[0]);
	if (lead < 0x80)
		return {lead, 1};
	size_t extra = 0;  // continuation bytes
	if (lead >= 0xc2 && lead <= 0xdf)
		extra = 1;
	else if (lead >= 0xe0 && lead <= 0xef)
		extra = 2;
	else if (lead >= 0xf0 && lead <= 0xf4)
		extra = 3;
	else
		return {};
	if (text.size() <= extra)
		return {};
	char32_t code = lead & (0x3f >> extra);
	for (size_t i = 1; i <= extra; i++) {
		const uint8 next = uint8(text[i]);
		if ((next & 0xc0) != 0x80)
			return {};
		code = (code << 6) | (next & 0x3f);
	}
	static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
	if (code < kSmallest[extra] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
		return {};
	return {code, extra + 1};
}

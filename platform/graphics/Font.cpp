/*
 * Keeps a font's size and weight as plain values and hands measuring to the shared FontCache,
 * which finds the faces and glyphs.
 */
#include <graphics/Font.h>

#include <graphics/FontCache.h>

#include <algorithm>
#include <cmath>

namespace {

// Glyphs beyond this would cost megabytes each in the cache.
constexpr float kLargestSize = 1000;

const BFont plainFont;
const BFont boldFont = [] {
	BFont font;
	font.SetBold(true);
	return font;
}();

}  // namespace

const BFont* be_plain_font = &plainFont;
const BFont* be_bold_font = &boldFont;

BFont::BFont() = default;

void BFont::SetSize(float newSize)
{
	// A NaN leaves the old size, since clamp would let it through; other sizes are held to 1 to
	// 1000, so 0 becomes 1.
	if (!std::isnan(newSize))
		size = std::clamp(newSize, 1.0f, kLargestSize);
}

void BFont::SetBold(bool newBold)
{
	bold = newBold;
}

float BFont::StringWidth(const char* string) const
{
	return StringWidth(string, FontCache::Length(string));
}

float BFont::StringWidth(const char* string, int32 length) const
{
	return FontCache::Get().StringWidth(*this, string, length);
}

void BFont::GetHeight(font_height* height) const
{
	if (height != nullptr)
		*height = FontCache::Get().Height(*this);
}

/*
 * Turns UTF-8 text into pen positions and cached glyph masks that Canvas blends, and reports text
 * widths and heights. Measuring and drawing share one path: Walk decodes a code point, asks Find
 * for its glyph, hands it to a visitor and advances the pen, so both advance alike. Find and
 * Height consult their maps first and go to FreeType through FaceOf on a miss. The one mutex
 * covers the maps and the faces, whose selected size and glyph slot change with every use.
 */
#include <graphics/FontCache.h>

#include <graphics/Canvas.h>
#include <support/Utf8.h>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace {

// The file of the best sans-serif face of the given weight; empty when fontconfig finds none.
std::string FindFace(FcConfig* config, int weight, int* index)
{
	std::string path;
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
	FcPatternAddInteger(pattern, FC_WEIGHT, weight);
	FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
	// Both substitutions have to come before FcFontMatch, which expects a pattern already
	// completed by the configuration and the defaults.
	FcConfigSubstitute(config, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
		FcChar8* file = nullptr;
		if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
			// The string belongs to `match`, so it is copied before the pattern is destroyed.
			path = reinterpret_cast<const char*>(file);
			if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch)
				*index = 0;
		}
		FcPatternDestroy(match);
	}
	FcPatternDestroy(pattern);
	return path;
}

// The next code point of UTF-8 text; a malformed sequence reads as U+FFFD and moves one byte.
char32_t NextCodePoint(const char*& cursor, const char* end)
{
	const Utf8Character character = DecodeUtf8(std::string_view(cursor, size_t(end - cursor)));
	if (character.length == 0) {
		cursor++;
		return 0xfffd;
	}
	cursor += character.length;
	return character.code;
}

int32 Size64(const BFont& font)
{
	// The size in 26.6 fixed point, as FreeType takes it: 12 px gives 768. Sizes that round to the
	// same 64th share cache entries.
	return int32(std::lround(font.Size() * 64));
}

}  // namespace

int32 FontCache::Length(const char* string)
{
	return string == nullptr ? 0 : int32(std::min<size_t>(std::strlen(string), INT32_MAX));
}

FontCache& FontCache::Get()
{
	static FontCache* cache = new FontCache;
	return *cache;
}

FontCache::FontCache()
{
	if (FT_Init_FreeType(&library) != 0) {
		library = nullptr;
		return;
	}
	FcConfig* config = FcInitLoadConfigAndFonts();
	if (config == nullptr)
		return;
	const int weights[2] = {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD};
	for (int i = 0; i < 2; i++) {
		int index = 0;
		std::string path = FindFace(config, weights[i], &index);
		if (!path.empty() && FT_New_Face(library, path.c_str(), index, &faces[i]) != 0)
			faces[i] = nullptr;
	}
	FcConfigDestroy(config);
	// With one weight found, both slots hold the same face, so testing faces[0] alone tells
	// whether there is any.
	if (faces[1] == nullptr)
		faces[1] = faces[0];
	else if (faces[0] == nullptr)
		faces[0] = faces[1];
}

// Call with the lock held: the size is set on the shared face and lasts only until the next call
// for that face. At 72 dpi a point is a pixel, so the size is in pixels.
FT_FaceRec_* FontCache::FaceOf(const BFont& font, int32* size64)
{
	*size64 = Size64(font);
	FT_Face face = faces[font.IsBold() ? 1 : 0];
	if (face == nullptr || FT_Set_Char_Size(face, 0, *size64, 72, 72) != 0)
		return nullptr;
	return face;
}

const FontCache::Glyph* FontCache::Find(const BFont& font, char32_t code)
{
	// The code point fills the low 32 bits, the size starts at bit 32 and bold is bit 62.
	const uint64 key = (uint64(font.IsBold()) << 62) | (uint64(Size64(font)) << 32) | code;
	std::lock_guard<std::mutex> guard(lock);
	if (auto found = glyphs.find(key); found != glyphs.end())
		return &found->second;
	int32 size64;
	FT_Face face = FaceOf(font, &size64);
	if (face == nullptr)
		return nullptr;
	Glyph glyph;
	// Hinted outlines rendered to whole pixels keep small text crisp.
	if (FT_Load_Char(face, code, FT_LOAD_DEFAULT | FT_LOAD_RENDER) == 0) {
		const FT_GlyphSlot slot = face->glyph;
		const FT_Bitmap& bitmap = slot->bitmap;
		glyph.left = slot->bitmap_left;
		glyph.top = slot->bitmap_top;
		// Rounds 26.6 to the nearest pixel: 480 (7.5 px) becomes 512 >> 6 = 8.
		glyph.advance = int32((slot->advance.x + 32) >> 6);
		// A glyph without a gray bitmap keeps its advance but has an empty mask. One that fails to
		// load is cached too, with no advance.
		if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer != nullptr) {
			glyph.width = int32(bitmap.width);
			glyph.height = int32(bitmap.rows);
			glyph.coverage.resize(size_t(glyph.width) * size_t(glyph.height));
			for (int32 row = 0; row < glyph.height; row++) {
				const uint8* source = bitmap.buffer + row * bitmap.pitch;
				// With a negative pitch the rows are stored bottom up, so row 0 of 3 is read from
				// the third stored row.
				if (bitmap.pitch < 0)
					source = bitmap.buffer + (int32(bitmap.rows) - 1 - row) * -bitmap.pitch;
				std::copy_n(source, glyph.width, glyph.coverage.data() + size_t(row) * glyph.width);
			}
		}
	}
	// Entries are never removed, so the glyph stays where it is for readers outside the lock.
	return &glyphs.emplace(key, std::move(glyph)).first->second;
}

// The visitor gets the pen before the glyph's advance is added. It runs after Find has released
// the lock, which lets DrawString's visitor call Find again; the mutex is not recursive.
template <typename Visit>
float FontCache::Walk(const BFont& font, const char* string, int32 length, Visit visit)
{
	if (string == nullptr || length <= 0)
		return 0;
	int64 pen = 0;
	const char* cursor = string;
	const char* end = string + length;
	while (cursor < end && *cursor != '\0') {
		const char32_t code = NextCodePoint(cursor, end);
		const Glyph* glyph = Find(font, code);
		if (glyph == nullptr) {
			// No face: a fair guess of an average sans-serif advance.
			pen += std::lround(font.Size() * 0.55f);
			continue;
		}
		visit(*glyph, pen, code);
		pen += glyph->advance;
	}
	return float(pen);
}

float FontCache::StringWidth(const BFont& font, const char* string, int32 length)
{
	return Walk(font, string, length, [](const Glyph&, int64, char32_t) {});
}

float FontCache::DrawString(Canvas* canvas, const BFont& font, const char* string, int32 length,
	BPoint baseline, uint32 color, int32 scale)
{
	// The pen snaps to the pixel grid, where the hinted glyphs were made to sit.
	IntRect origin = Canvas::PixelsOf(BRect(baseline, baseline));
	if (origin.IsEmpty())
		return 0;
	scale = std::max(scale, int32(1));
	BFont larger(font);
	larger.SetSize(font.Size() * float(scale));
	return Walk(font, string, length, [&](const Glyph& glyph, int64 pen, char32_t code) {
		const Glyph* drawn = scale == 1 ? &glyph : Find(larger, code);
		if (drawn == nullptr)
			return;
		// The pen is in unscaled pixels, while the bearing comes from the larger glyph: pen 7 at
		// scale 2 starts 14 pixels along, plus drawn->left.
		const int64 left = std::min<int64>(origin.left + pen * scale + drawn->left, INT32_MAX);
		canvas->BlendMask(int32(left), origin.top - drawn->top, drawn->coverage.data(),
			drawn->width, drawn->height, drawn->width, color);
	});
}

font_height FontCache::Height(const BFont& font)
{
	const int32 size64 = Size64(font);
	const uint64 key = (uint64(font.IsBold()) << 62) | uint64(size64);
	std::lock_guard<std::mutex> guard(lock);
	if (auto found = heights.find(key); found != heights.end())
		return found->second;
	// Estimates for when no face can be used: 8, 2 and 1 at 10 px.
	font_height height{font.Size() * 0.8f, font.Size() * 0.2f, font.Size() * 0.1f};
	int32 selected;
	if (FT_Face face = FaceOf(font, &selected)) {
		const FT_Size_Metrics& metrics = face->size->metrics;
		height.ascent = float(metrics.ascender) / 64;
		// FreeType's descender is negative below the baseline, so the sign is turned to make
		// descent a positive distance.
		height.descent = float(-metrics.descender) / 64;
		height.leading =
			std::max(0.0f, float(metrics.height) / 64 - height.ascent - height.descent);
	}
	heights.emplace(key, height);
	return height;
}

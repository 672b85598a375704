#pragma once

#include <graphics/Font.h>
#include <graphics/Point.h>

#include <mutex>
#include <unordered_map>
#include <vector>

class Canvas;
struct FT_FaceRec_;
struct FT_LibraryRec_;

// The sans-serif faces, found with fontconfig and rendered with FreeType, and every glyph drawn
// so far, kept per (face, size, character) so that text allocates nothing once warmed up. Safe
// to use from several threads. Without a face, text draws nothing and widths are estimates.
class FontCache {
public:
	// Never destroyed: window threads may still draw text while the process exits.
	static FontCache& Get();
	FontCache(const FontCache&) = delete;
	FontCache& operator=(const FontCache&) = delete;

	bool HasFaces() const { return faces[0] != nullptr; }
	// The length of a NUL-terminated string as the text operations take it; 0 for null.
	static int32 Length(const char* string);
	// `string` is UTF-8; at most `length` bytes are read, and none past a NUL.
	float StringWidth(const BFont& font, const char* string, int32 length);
	// Blends the text in `color` with the left end of its baseline at `baseline`; returns its width.
	// At a `scale` above 1 the glyphs are rasterised `scale` times larger and each is placed
	// `scale` times as far along as at the font's own size, so the text covers what StringWidth
	// says, `scale` times over, however the larger glyphs' advances round.
	float DrawString(Canvas* canvas, const BFont& font, const char* string, int32 length,
		BPoint baseline, uint32 color, int32 scale = 1);
	font_height Height(const BFont& font);

private:
	struct Glyph {
		int32 left = 0;
		int32 top = 0;
		int32 width = 0;
		int32 height = 0;
		int32 advance = 0;
		std::vector<uint8> coverage;
	};

	FontCache();
	const Glyph* Find(const BFont& font, char32_t code);
	FT_FaceRec_* FaceOf(const BFont& font, int32* size64);
	template <typename Visit>
	float Walk(const BFont& font, const char* string, int32 length, Visit visit);

	std::mutex lock;
	FT_LibraryRec_* library = nullptr;
	FT_FaceRec_* faces[2] = {};  // plain and bold
	std::unordered_map<uint64, Glyph> glyphs;
	std::unordered_map<uint64, font_height> heights;
};

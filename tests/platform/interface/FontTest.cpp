/*
 * Draws text through the shared FontCache onto small black canvases and checks what lit, how wide
 * it was and which metrics the fonts report. Many checks are relations, such as longer text being
 * wider, because exact glyph pixels depend on the installed faces. The last test uses the cache
 * from eight threads at once and compares the results with a repeat on one thread.
 */
#include <graphics/Canvas.h>
#include <graphics/Font.h>
#include <graphics/FontCache.h>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// What a string lit on a black canvas: its bounding box and how many pixels.
struct Ink {
	IntRect box;
	int32 pixels = 0;
};

// Grows the box by one-pixel rectangles with inclusive edges. This relies on Union ignoring the
// empty starting box, which would otherwise count as ink.
Ink InkOf(const Canvas& canvas)
{
	Ink ink;
	for (int32 y = 0; y < canvas.Height(); y++)
		for (int32 x = 0; x < canvas.Width(); x++)
			if (canvas.PixelAt(x, y) != 0) {
				ink.box = ink.box.Union(IntRect{x, y, x, y});
				ink.pixels++;
			}
	return ink;
}

TEST(Font, TheSansSerifFacesAreFound)
{
	// fonts-dejavu-core is a build dependency; without it text would silently vanish.
	EXPECT_TRUE(FontCache::Get().HasFaces());
}

TEST(Font, TextLightsPixelsAboutItsBaseline)
{
	const BFont* fonts[] = {be_plain_font, be_bold_font};
	for (const BFont* font : fonts) {
		Canvas canvas(120, 30);
		// Empties the dirty area first, so the one taken below comes from the text alone and can
		// be checked to enclose the ink.
		canvas.TakeDirty();
		const BPoint baseline(10, 20);
		const float width =
			FontCache::Get().DrawString(&canvas, *font, "Fireworks", 9, baseline, 0xffffff);
		font_height height;
		font->GetHeight(&height);
		const Ink ink = InkOf(canvas);
		EXPECT_GT(ink.pixels, 40) << (font->IsBold() ? "bold" : "plain");
		EXPECT_EQ(width, font->StringWidth("Fireworks"));
		EXPECT_GE(ink.box.left, 10);
		EXPECT_LE(ink.box.right, 10 + int32(width));
		EXPECT_GE(ink.box.top, 20 - int32(std::ceil(height.ascent)));
		EXPECT_LE(ink.box.bottom, 20 + int32(std::ceil(height.descent)));
		const IntRect dirty = canvas.TakeDirty();
		EXPECT_EQ(dirty.Union(ink.box), dirty);
	}
}

TEST(Font, WidthsGrowWithTheText)
{
	const char* texts[] = {"", "i", "ii", "iii W", "iii World", "iii World, and more"};
	// Starts below zero so that the empty string, whose width is 0, passes the strict comparison.
	float previous = -1;
	for (const char* text : texts) {
		const float width = be_plain_font->StringWidth(text);
		EXPECT_GT(width, previous) << '"' << text << '"';
		previous = width;
	}
	EXPECT_EQ(be_plain_font->StringWidth(""), 0);
	EXPECT_EQ(be_plain_font->StringWidth(nullptr), 0);
	// A length cuts the text short, but a NUL inside that length ends it sooner, and a negative
	// length counts as no text.
	EXPECT_EQ(be_plain_font->StringWidth("World", 3), be_plain_font->StringWidth("Wor"));
	EXPECT_EQ(be_plain_font->StringWidth("Wor\0ld", 6), be_plain_font->StringWidth("Wor"));
	EXPECT_EQ(be_plain_font->StringWidth("World", -4), 0);

	BFont large;
	large.SetSize(24);
	EXPECT_GT(large.StringWidth("World"), 1.6f * be_plain_font->StringWidth("World"));
	EXPECT_GE(be_bold_font->StringWidth("World"), be_plain_font->StringWidth("World"));
}

TEST(Font, HeightsFollowTheSize)
{
	for (float size : {9.0f, 12.0f, 24.0f}) {
		BFont font;
		font.SetSize(size);
		font_height height;
		font.GetHeight(&height);
		// At size 12 this asks for an ascent above 7.2, a descent above 1.2 and a sum below 18.
		EXPECT_GT(height.ascent, 0.6f * size) << size;
		EXPECT_GT(height.descent, 0.1f * size) << size;
		EXPECT_LT(height.ascent + height.descent, 1.5f * size) << size;
		EXPECT_GE(height.leading, 0) << size;
	}
}

TEST(Font, SizesOutsideReasonStayUsable)
{
	struct Case {
		float asked;
		float kept;
	};
	// Sizes are held between 1 and 1000. NaN compares false with both limits, so it needs an
	// answer of its own, here 12.
	const Case cases[] = {{0, 1}, {-5, 1}, {1e9f, 1000}, {NAN, 12}, {INFINITY, 1000},
		{17.5f, 17.5f}};
	for (const Case& c : cases) {
		BFont font;
		font.SetSize(c.asked);
		EXPECT_EQ(font.Size(), c.kept) << c.asked;
	}
}

TEST(Font, MalformedUtf8DrawsReplacementsWithoutReadingPastTheEnd)
{
	const std::string texts[] = {
		"\xff\xfe",                  // bytes that never start a character
		"a\xe2\x82",                 // cut short at the end
		"\xc0\xaf",                  // an overlong slash
		"\xed\xa0\x80",              // a surrogate
		"\xf4\x90\x80\x80",          // beyond U+10FFFF
		"caf\xc3\xa9 \xe2\x82\xac",  // well formed: "café €"
	};
	for (const std::string& text : texts) {
		Canvas canvas(60, 20);
		const float width = FontCache::Get().DrawString(&canvas, *be_plain_font, text.data(),
			int32(text.size()), BPoint(2, 15), 0xffffff);
		EXPECT_GT(width, 0) << text;
		EXPECT_GT(InkOf(canvas).pixels, 0) << text;
	}
	// Only the first byte of a three-byte character is inside the length.
	EXPECT_EQ(be_plain_font->StringWidth("\xe2\x82\xac", 1), be_plain_font->StringWidth("\xff"));
}

TEST(Font, ThreadsDrawingAtOnceDrawWhatOneThreadDraws)
{
	const char* texts[] = {"Number of fireworks", "Gravity", "Update delay", "Clear every"};
	const float sizes[] = {10, 12, 14, 18};
	auto draw = [&](int index) {
		BFont font;
		// Eight indices give four fonts, each wanted by two threads: 1 and 5 both draw bold at
		// size 12.
		font.SetSize(sizes[index % 4]);
		font.SetBold(index % 2 == 1);
		Canvas canvas(240, 30);
		// The length 32 exceeds all four texts, so the terminating NUL has to end them.
		FontCache::Get().DrawString(&canvas, font, texts[index % 4], 32, BPoint(1, 22), 0xf0e0d0);
		return canvas;
	};
	// Sized before the threads start, so each one assigns its own element and the vector never
	// reallocates.
	std::vector<Canvas> together(8);
	std::vector<std::thread> threads;
	for (int i = 0; i < 8; i++)
		threads.emplace_back([&, i] { together[i] = draw(i); });
	for (std::thread& thread : threads)
		thread.join();
	for (int i = 0; i < 8; i++) {
		const Canvas alone = draw(i);
		EXPECT_TRUE(std::equal(alone.Pixels(), alone.Pixels() + 240 * 30, together[i].Pixels()))
			<< texts[i % 4];
	}
}

}  // namespace

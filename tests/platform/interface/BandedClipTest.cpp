/*
 * Checks BandedClip::Make, which turns a Damage and an area into rectangles widened to a grid of
 * cells, kRows high, that starts at the area's corner. A table gives the exact rectangles for
 * small cases; a second test scatters many rectangles and checks the rules instead: ExpectBanded
 * for the layout, Covers for the pixels.
 */
#include <graphics/BandedClip.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int32 kRows = BandedClip::kRows;

// What the X server requires of a clip it is told is banded, and what a region needs besides:
// bands from the top that do not overlap, each of rectangles of one height, from the left,
// apart.
void ExpectBanded(const std::vector<IntRect>& rects, const char* name)
{
	// Comparing neighbours is enough, as the order carries over from one to the next. Within a
	// band a gap of at least one pixel is required, so rectangles that merely touch must have been
	// joined.
	for (size_t i = 1; i < rects.size(); i++) {
		const IntRect& before = rects[i - 1];
		const IntRect& rect = rects[i];
		if (rect.top == before.top) {
			EXPECT_EQ(rect.bottom, before.bottom) << name << ", rectangle " << i;
			EXPECT_GT(rect.left, before.right + 1) << name << ", rectangle " << i;
		} else {
			EXPECT_GT(rect.top, before.bottom) << name << ", rectangle " << i;
		}
	}
}

bool Covers(const std::vector<IntRect>& rects, int32 x, int32 y)
{
	// A one-pixel rectangle survives the intersection unchanged exactly when the pixel lies
	// inside.
	for (const IntRect& rect : rects)
		if (rect.Intersect(IntRect{x, y, x, y}) == IntRect{x, y, x, y})
			return true;
	return false;
}

TEST(BandedClip, CoversTheCellsOfTheDamageWithinTheArea)
{
	struct Case {
		const char* name;
		std::vector<IntRect> damaged;
		IntRect area;
		std::vector<IntRect> banded;
	};
	// 256 pixels across: columns of 4.
	const IntRect screen{0, 0, 255, 99};
	// Worked in columns of 4: pixel 10 lies in 8 to 11, and 13 in 12 to 15, so the two join as 8
	// to 15. With the area's left edge at 1, pixel 5 is 4 along and falls in 5 to 8.
	const Case cases[] = {
		{"nothing", {}, screen, {}},
		{"a dot fills its cell", {{10, 3, 10, 3}}, screen, {{8, 0, 11, kRows - 1}}},
		{"dots in neighbouring cells are one", {{10, 3, 10, 3}, {13, 1, 13, 1}}, screen,
			{{8, 0, 15, kRows - 1}}},
		{"dots far apart stay apart", {{10, 3, 10, 3}, {150, 2, 150, 2}}, screen,
			{{8, 0, 11, kRows - 1}, {148, 0, 151, kRows - 1}}},
		{"overlapping rectangles, given right to left", {{30, 1, 40, 2}, {5, 1, 35, 1}}, screen,
			{{4, 0, 43, kRows - 1}}},
		{"a rectangle across bands is in each", {{50, kRows - 1, 52, kRows}}, screen,
			{{48, 0, 55, kRows - 1}, {48, kRows, 55, 2 * kRows - 1}}},
		{"the last band ends with the area", {{0, 99, 0, 99}}, screen,
			{{0, 99 / kRows * kRows, 3, 99}}},
		{"the last column ends with the area", {{252, 0, 253, 0}}, {0, 0, 253, 99},
			{{252, 0, 253, kRows - 1}}},
		{"cells begin at the area's corner", {{5, 13, 5, 13}}, {1, 10, 256, 99},
			{{5, 10, 8, 10 + kRows - 1}}},
		{"only what lies in the area", {{-5, -5, 5, 5}, {190, 50, 250, 50}}, {0, 0, 255, 3},
			{{0, 0, 7, 3}}},
	};
	// Shared by the cases, so Make must also drop what the case before left in it.
	BandedClip clip;
	for (const Case& c : cases) {
		Damage damage;
		for (const IntRect& rect : c.damaged)
			damage.Add(rect);
		clip.Make(damage, c.area);
		EXPECT_EQ(clip.Rects(), c.banded) << c.name;
		IntRect bounds;
		for (const IntRect& rect : c.banded)
			bounds = bounds.Union(rect);
		EXPECT_EQ(clip.Bounds(), bounds) << c.name;
	}
}

// Particles all over a screen, of every size, in the order they come: every damaged pixel is in
// the clip, in bands the server takes as they are.
TEST(BandedClip, CoversScatteredDamageInBands)
{
	constexpr int32 kWidth = 320;
	constexpr int32 kHeight = 200;
	uint32 seed = 11;
	auto next = [&seed](uint32 range) {
		seed = seed * 1103515245u + 12345u;
		return int32((seed >> 8) % range);
	};
	BandedClip clip;
	for (int round = 0; round < 20; round++) {
		Damage damage;
		std::vector<IntRect> damaged;
		for (int i = 0; i < 300; i++) {
			// From -10 to 329, so some rectangles are cut by an edge or lie wholly outside; one in
			// fifty may be up to 60 pixels a side, the rest up to 5.
			const int32 x = next(kWidth + 20) - 10;
			const int32 y = next(kHeight + 20) - 10;
			const IntRect rect{x, y, x + next(i % 50 == 0 ? 60 : 5),
				y + next(i % 50 == 0 ? 60 : 5)};
			damage.Add(rect);
			damaged.push_back(rect);
		}
		const IntRect screen{0, 0, kWidth - 1, kHeight - 1};
		clip.Make(damage, screen);
		ExpectBanded(clip.Rects(), "scattered");
		for (const IntRect& rect : clip.Rects()) {
			ASSERT_EQ(rect.Intersect(screen), rect);
			ASSERT_LE(rect.Height(), kRows);
			ASSERT_EQ(rect.top % kRows, 0);
		}
		for (const IntRect& rect : damaged) {
			const IntRect part = rect.Intersect(screen);
			for (int32 y = part.top; y <= part.bottom; y++)
				for (int32 x = part.left; x <= part.right; x++)
					ASSERT_TRUE(Covers(clip.Rects(), x, y))
						<< "round " << round << " pixel " << x << ", " << y;
		}
	}
}

}  // namespace

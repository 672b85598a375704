/*
 * Checks Canvas pixel by pixel, then its bookkeeping of what changed, then Damage on its own. The
 * drawing calls in kPictures run through Draw into three parameterised tests, while other shapes
 * are compared with rules worked out here or with a second way of drawing the same thing. Canvases
 * start black, so a pixel that is not zero has been drawn. TakeDirty and TakeDamage hand over what
 * was written and forget it, so tests call them once to drop the setup and again to see the step
 * under test. The damage tests start from Cleared, a canvas known to hold one colour.
 */
#include "PictureCheck.h"

#include <graphics/Canvas.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

constexpr uint32 kWhite = 0xffffff;
constexpr uint32 kRed = 0xe03020;
constexpr uint32 kGreen = 0x20c040;
constexpr uint32 kBlue = 0x3050f0;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Where a particle that drifted one pixel past the left or top edge ends up.
constexpr float kWrapped = 4294967295.0f;

// One picture for the three CanvasPicture tests. The name also selects the expected picture and
// becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores. Black is ruled out because the dirty test tells drawn pixels by their not being
// zero.
struct PictureCase {
	const char* name;
	int32 width;
	int32 height;
	// Draws on a black canvas whose clip may already be narrowed; never draws black.
	std::function<void(Canvas&)> draw;
};

const PictureCase kPictures[] = {
	{"rect_one_pixel", 8, 8, [](Canvas& c) { c.FillRect(BRect(3, 4, 3, 4), kWhite); }},
	{"rects", 16, 12,
		[](Canvas& c) {
			c.FillRect(BRect(1, 1, 6, 3), kRed);
			c.FillRect(BRect(8.4f, 1.6f, 12.5f, 4.2f), kGreen);  // edges round to the nearest pixel
			c.FillRect(BRect(5, 8, 2, 10), kBlue);               // right < left: nothing
			c.FillRect(BRect(0, 6, 15, 6), kWhite);
		}},
	{"particle_size_0", 6, 6, [](Canvas& c) { c.FillEllipse(BRect(2, 3, 2, 3), kWhite); }},
	{"particle_size_2", 7, 7, [](Canvas& c) { c.FillEllipse(BRect(2, 2, 4, 4), kWhite); }},
	{"ellipses", 40, 16,
		[](Canvas& c) {
			c.FillEllipse(BRect(1, 1, 2, 2), kWhite);    // size 1
			c.FillEllipse(BRect(5, 1, 8, 4), kRed);      // size 3
			c.FillEllipse(BRect(11, 1, 15, 5), kGreen);  // size 4
			c.FillEllipse(BRect(18, 1, 23, 6), kBlue);   // the Starburst head: (x-2, y-2, x+3, y+3)
			c.FillEllipse(BRect(26, 1, 36, 7), kWhite);  // wide
			c.FillEllipse(BRect(1, 8, 3, 14), kRed);     // tall
			c.FillEllipse(BRect(6, 10, 6, 14), kGreen);  // one pixel wide
			c.FillEllipse(BRect(9, 12, 20, 12), kBlue);  // one pixel high
			c.FillEllipse(BRect(24, 9, 38, 15), kWhite);  // larger
		}},
	{"star", 16, 16,
		[](Canvas& c) {
			const float x = 8, y = 9;
			// Around 8,9 this one points down, from row 6 to 8,12; the next points up, from row 9
			// to 8,3, and they overlap in rows 6 to 9.
			c.FillTriangle(BPoint(x, y + 3), BPoint(x + 3, y - 3), BPoint(x - 3, y - 3), kGreen);
			c.FillTriangle(BPoint(x, y - 6), BPoint(x + 3, y), BPoint(x - 3, y), kGreen);
		}},
	{"triangles", 32, 16,
		[](Canvas& c) {
			c.FillTriangle(BPoint(1, 1), BPoint(8, 1), BPoint(1, 8), kRed);        // flat top
			c.FillTriangle(BPoint(14, 1), BPoint(10, 8), BPoint(18, 8), kGreen);   // flat bottom
			c.FillTriangle(BPoint(20, 1), BPoint(30, 3), BPoint(22, 14), kBlue);   // no flat side
			c.FillTriangle(BPoint(1, 10), BPoint(18, 12), BPoint(2, 11), kWhite);  // a sliver
			c.FillTriangle(BPoint(3, 14), BPoint(9, 14), BPoint(15, 14), kRed);    // collinear
			c.FillTriangle(BPoint(25, 8), BPoint(25, 8), BPoint(25, 8), kGreen);   // one point
		}},
	{"round_rect_radius_3", 20, 14,
		[](Canvas& c) { c.FillRoundRect(BRect(1, 1, 18, 12), 3, 3, kBlue); }},
	{"round_rects", 40, 14,
		[](Canvas& c) {
			c.FillRoundRect(BRect(1, 1, 8, 12), 0, 0, kRed);       // radius 0 is a rectangle
			c.FillRoundRect(BRect(10, 1, 20, 12), 6, 2, kGreen);   // unequal radii
			c.FillRoundRect(BRect(22, 1, 30, 9), 20, 20, kWhite);  // radii beyond half: an ellipse
			c.FillRoundRect(BRect(32, 1, 38, 12), 3, 3, kBlue);
		}},
	{"strokes", 40, 24,
		[](Canvas& c) {
			c.StrokeLine(BPoint(1, 1), BPoint(12, 5), kWhite);   // shallow
			c.StrokeLine(BPoint(1, 22), BPoint(6, 7), kRed);     // steep, upwards
			c.StrokeLine(BPoint(14, 1), BPoint(14, 1), kGreen);  // a point
			c.StrokeLine(BPoint(8, 12), BPoint(14, 18), kBlue);  // diagonal
			c.StrokeRect(BRect(16, 1, 24, 7), kGreen);
			c.StrokeRect(BRect(26, 2, 26, 7), kRed);  // one pixel wide
			c.StrokeEllipse(BRect(16, 10, 28, 22), kWhite);
			c.StrokeRoundRect(BRect(30, 4, 38, 22), 3, 3, kBlue);
			c.StrokeEllipse(BRect(9, 20, 11, 22), kGreen);  // 3x3
		}},
	{"clip_edges", 16, 16,
		[](Canvas& c) {
			c.FillEllipse(BRect(-4, 2, 3, 9), kRed);
			c.FillEllipse(BRect(12, 6, 19, 13), kGreen);
			c.FillTriangle(BPoint(8, -6), BPoint(12, 4), BPoint(4, 4), kBlue);
			c.FillRoundRect(BRect(3, 12, 10, 20), 3, 3, kWhite);
			c.StrokeLine(BPoint(-5, 15), BPoint(20, 9), kRed);
		}},
	{"clip_rect", 16, 16,
		[](Canvas& c) {
			// Intersected with the clip in force, since ClipCutsWithoutMovingAnything draws with a
			// narrowed one, and setting this rectangle alone could widen it again.
			c.SetClip(c.Clip().Intersect(IntRect{4, 3, 11, 12}));
			c.FillRect(BRect(0, 0, 15, 15), kBlue);
			c.FillEllipse(BRect(1, 1, 9, 9), kWhite);
			c.StrokeLine(BPoint(0, 15), BPoint(15, 0), kRed);
		}},
	{"far_coordinates", 16, 12,
		[](Canvas& c) {
			// As a float kWrapped is 4294967296, far beyond the right edge and beyond int32, so
			// the conversion to pixels has to limit it instead of overflowing.
			c.FillEllipse(BRect(kWrapped, 3, kWrapped + 2, 5), kWhite);  // wrapped off the left
			c.FillEllipse(BRect(3, kWrapped, 5, kWrapped + 2), kWhite);  // and off the top
			c.FillRect(BRect(-1e30f, 2, 1e30f, 3), kRed);                // across the whole width
			c.FillRect(BRect(kNaN, 5, 8, 6), kWhite);                    // NaN: nothing
			c.FillEllipse(BRect(2, 5, 8, kNaN), kWhite);
			c.FillTriangle(BPoint(2, 5), BPoint(kNaN, 5), BPoint(2, 9), kWhite);
			c.StrokeLine(BPoint(-1e30f, 8), BPoint(1e30f, 8), kGreen);
			c.FillRect(BRect(13, -kInfinity, 14, kInfinity), kBlue);  // the whole height
			c.FillTriangle(BPoint(-1e30f, 10), BPoint(6, 10), BPoint(6, 11), kWhite);
			c.FillRoundRect(BRect(-1e30f, -1e30f, 1, 1), kNaN, 3, kGreen);  // NaN radius: square
		}},
	{"blend_mask", 12, 8,
		[](Canvas& c) {
			c.FillRect(BRect(0, 4, 11, 7), kBlue);
			static const uint8 mask[3][5] = {{0, 64, 128, 192, 255}, {255, 192, 128, 64, 0},
				{255, 255, 0, 255, 255}};
			// The arguments after the mask are its width, height and row stride. At x = -2 the
			// first two columns are lost, and the 128 of the first row lands in column 0.
			c.BlendMask(-2, 1, &mask[0][0], 5, 3, 5, kWhite);  // partly off the left edge
			c.BlendMask(5, 3, &mask[0][0], 5, 3, 5, kRed);     // over blue and black
			c.BlendMask(9, 6, &mask[0][0], 5, 3, 5, kGreen);   // off the right and bottom
		}},
};

// GoogleTest finds this by name when it prints a parameter; without it a failure would show the
// raw bytes of the case.
void PrintTo(const PictureCase& picture, std::ostream* out)
{
	*out << picture.name;
}

class CanvasPicture : public testing::TestWithParam<PictureCase> {};

Canvas Draw(const PictureCase& picture, const IntRect* clip = nullptr)
{
	Canvas canvas(picture.width, picture.height);
	if (clip != nullptr)
		canvas.SetClip(*clip);
	// Drops whatever dirty area a new canvas has, so that the next TakeDirty tells of the drawing
	// alone. The clip stays set on the canvas returned.
	canvas.TakeDirty();
	picture.draw(canvas);
	return canvas;
}

TEST_P(CanvasPicture, MatchesExpectedPicture)
{
	EXPECT_TRUE(MatchesPicture(Draw(GetParam()), GetParam().name));
}

TEST_P(CanvasPicture, DirtyIsTheBoundsOfWhatChanged)
{
	Canvas canvas = Draw(GetParam());
	// The bounds must be exact, not merely large enough: a drawing call that marks more than it
	// lit fails here as well.
	IntRect changed;
	for (int32 y = 0; y < canvas.Height(); y++)
		for (int32 x = 0; x < canvas.Width(); x++)
			if (canvas.PixelAt(x, y) != 0)
				changed = changed.Union(IntRect{x, y, x, y});
	EXPECT_EQ(canvas.TakeDirty(), changed);
	EXPECT_TRUE(canvas.TakeDirty().IsEmpty());
}

TEST_P(CanvasPicture, ClipCutsWithoutMovingAnything)
{
	const Canvas whole = Draw(GetParam());
	const int32 width = GetParam().width, height = GetParam().height;
	// A third and a quarter are cut off on opposite sides: 16x12 gives columns 5 to 11 and rows 3
	// to 7.
	const IntRect clip{width / 3, height / 4, width - 1 - width / 4, height - 1 - height / 3};
	Canvas clipped = Draw(GetParam(), &clip);
	// The union equals the clip when the dirty area lies inside it, and also when nothing was
	// drawn there.
	EXPECT_TRUE(clip.Union(clipped.TakeDirty()) == clip);
	for (int32 y = 0; y < whole.Height(); y++)
		for (int32 x = 0; x < whole.Width(); x++) {
			const bool inside =
				x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
			ASSERT_EQ(clipped.PixelAt(x, y), inside ? whole.PixelAt(x, y) : 0u)
				<< "at (" << x << ", " << y << ")";
		}
}

INSTANTIATE_TEST_SUITE_P(Shapes, CanvasPicture, testing::ValuesIn(kPictures),
	[](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

// The rule for triangles, checked independently: a pixel is lit exactly when its centre lies in
// the closed triangle of the rounded corners.
bool InClosedTriangle(int64 px, int64 py, const BPoint (&corner)[3])
{
	// Takes the sign of the cross product of each edge with the pixel. All signs that are not zero
	// must agree, whichever way the corners wind; zero means on the edge's line and decides
	// nothing, which makes the shape closed. For (5,5), (6,5), (5,6) the pixel (6,6) gives 1 and
	// then -1, so it is outside. The corners must be whole numbers, as the casts cut fractions
	// off, and must not lie on one line, where points past the ends would pass.
	int sign = 0;
	for (int i = 0; i < 3; i++) {
		const BPoint& a = corner[i];
		const BPoint& b = corner[(i + 1) % 3];
		const int64 cross = (int64(b.x) - int64(a.x)) * (py - int64(a.y))
			- (int64(b.y) - int64(a.y)) * (px - int64(a.x));
		if (cross == 0)
			continue;
		const int side = cross > 0 ? 1 : -1;
		if (sign != 0 && side != sign)
			return false;
		sign = side;
	}
	return true;
}

TEST(CanvasTriangle, FillsExactlyThePixelCentresInsideItsClosedShape)
{
	const BPoint triangles[][3] = {
		{{2, 2}, {17, 5}, {6, 17}},
		{{17, 1}, {1, 9}, {12, 18}},  // the other winding
		{{0, 0}, {19, 19}, {0, 19}},
		{{10, 0}, {11, 19}, {9, 10}},
		{{3, 15}, {18, 16}, {4, 17}},
		{{5, 5}, {6, 5}, {5, 6}},
	};
	for (const auto& corner : triangles) {
		Canvas canvas(20, 20);
		canvas.FillTriangle(corner[0], corner[1], corner[2], kWhite);
		for (int32 y = 0; y < 20; y++)
			for (int32 x = 0; x < 20; x++)
				ASSERT_EQ(canvas.PixelAt(x, y) != 0, InClosedTriangle(x, y, corner))
					<< "at (" << x << ", " << y << ") of the triangle (" << corner[0].x << ", "
					<< corner[0].y << ") (" << corner[1].x << ", " << corner[1].y << ") ("
					<< corner[2].x << ", " << corner[2].y << ")";
	}
}

TEST(CanvasTriangle, TwoHalvesOfAQuadrilateralLeaveNoGap)
{
	const BPoint quads[][4] = {
		{{1, 1}, {18, 3}, {16, 18}, {2, 14}},
		{{9, 0}, {19, 9}, {10, 19}, {0, 10}},
		{{0, 5}, {19, 0}, {19, 19}, {3, 12}},
	};
	for (const auto& quad : quads) {
		Canvas halves(20, 20);
		halves.FillTriangle(quad[0], quad[1], quad[2], kRed);
		// Both halves own the pixels on the shared diagonal from corner 0 to corner 2, so the
		// second paints over the first there; the check asks for any colour, not for which.
		halves.FillTriangle(quad[0], quad[2], quad[3], kGreen);
		for (int32 y = 0; y < 20; y++)
			for (int32 x = 0; x < 20; x++) {
				const BPoint first[3] = {quad[0], quad[1], quad[2]};
				const BPoint second[3] = {quad[0], quad[2], quad[3]};
				if (InClosedTriangle(x, y, first) || InClosedTriangle(x, y, second)) {
					ASSERT_NE(halves.PixelAt(x, y), 0u) << "gap at (" << x << ", " << y << ")";
				}
			}
	}
}

// Every outline pixel belongs to the filled shape, and every filled pixel within the pen of one
// outside the shape, along its row or column, is on the outline.
TEST(CanvasStroke, OutlinesAreTheBorderOfTheFillAsWideAsThePen)
{
	struct Shape {
		BRect rect;
		float radius;  // < 0: an ellipse
	};
	const Shape shapes[] = {{BRect(2, 2, 2, 2), -1}, {BRect(2, 2, 4, 4), -1},
		{BRect(1, 3, 20, 9), -1}, {BRect(3, 1, 8, 20), -1}, {BRect(0, 0, 21, 21), -1},
		{BRect(1, 1, 20, 14), 3}, {BRect(2, 2, 9, 19), 5}, {BRect(4, 4, 12, 6), 0}};
	for (const Shape& shape : shapes)
		for (const int32 pen : {1, 2, 3}) {
			Canvas fill(24, 24), outline(24, 24);
			if (shape.radius < 0) {
				fill.FillEllipse(shape.rect, kWhite);
				outline.StrokeEllipse(shape.rect, kWhite, pen);
			} else {
				fill.FillRoundRect(shape.rect, shape.radius, shape.radius, kWhite);
				outline.StrokeRoundRect(shape.rect, shape.radius, shape.radius, kWhite, pen);
			}
			// Pixels off the canvas count as unlit, so a shape at coordinate 0 has an outline
			// along that edge too.
			auto lit = [&fill](int32 x, int32 y) {
				return x >= 0 && y >= 0 && x < 24 && y < 24 && fill.PixelAt(x, y) != 0;
			};
			for (int32 y = 0; y < 24; y++)
				for (int32 x = 0; x < 24; x++) {
					// Stays true when the pixel's neighbours up to the pen's width away are lit in
					// all four directions. With pen 2 and a straight edge at column 0, columns 0
					// and 1 are outline and column 2 is the first inner one.
					bool inner = true;
					for (int32 k = 1; k <= pen; k++)
						inner = inner && lit(x - k, y) && lit(x + k, y) && lit(x, y - k)
							&& lit(x, y + k);
					ASSERT_EQ(outline.PixelAt(x, y) != 0, lit(x, y) && !inner)
						<< "at (" << x << ", " << y << ") of (" << shape.rect.left << ", "
						<< shape.rect.top << ", " << shape.rect.right << ", " << shape.rect.bottom
						<< ") radius " << shape.radius << " pen " << pen;
				}
		}
}

// A wide pen covers what the one-pixel line covers with the pen's square at each of its pixels,
// and a rectangle's outline grows inwards.
TEST(CanvasStroke, AWidePenSweepsItsSquareAlongTheLine)
{
	const BPoint lines[][2] = {{{1, 1}, {15, 7}}, {{3, 17}, {8, 0}}, {{2, 9}, {17, 9}},
		{{4, 4}, {4, 4}}, {{-6, 3}, {12, 30}}, {{18, 2}, {2, 18}}};
	// Set on the wide canvas alone: the swept one is drawn whole and cut in the comparison, so the
	// clip is not tested against itself.
	const IntRect clip{1, 2, 16, 16};
	for (const auto& line : lines)
		for (const int32 pen : {2, 3}) {
			Canvas wide(20, 20), swept(20, 20);
			wide.SetClip(clip);
			wide.StrokeLine(line[0], line[1], kWhite, pen);
			// The pen's square reaches right and down from the line's pixel, not around it: a
			// point at 4,4 with pen 3 covers 4 to 6 both ways.
			for (int32 dy = 0; dy < pen; dy++)
				for (int32 dx = 0; dx < pen; dx++)
					swept.StrokeLine(line[0] + BPoint(dx, dy), line[1] + BPoint(dx, dy), kWhite);
			for (int32 y = 0; y < 20; y++)
				for (int32 x = 0; x < 20; x++) {
					const bool inside =
						x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
					ASSERT_EQ(wide.PixelAt(x, y), inside ? swept.PixelAt(x, y) : 0u)
						<< "at (" << x << ", " << y << ") of (" << line[0].x << ", " << line[0].y
						<< ") to (" << line[1].x << ", " << line[1].y << ") pen " << pen;
				}
		}

	Canvas rect(12, 12);
	rect.StrokeRect(BRect(1, 2, 10, 9), kWhite, 3);
	for (int32 y = 0; y < 12; y++)
		for (int32 x = 0; x < 12; x++) {
			const bool inside = x >= 1 && x <= 10 && y >= 2 && y <= 9;
			const bool hole = x >= 4 && x <= 7 && y >= 5 && y <= 6;
			ASSERT_EQ(rect.PixelAt(x, y) != 0, inside && !hole) << "at (" << x << ", " << y << ")";
		}
}

TEST(CanvasStroke, LinesAreTheSameInBothDirections)
{
	const BPoint lines[][2] = {{{0, 0}, {15, 6}}, {{2, 15}, {7, 0}}, {{0, 3}, {15, 4}},
		{{5, 5}, {10, 10}}, {{1, 14}, {14, 1}}, {{3, 0}, {4, 15}}};
	for (const auto& line : lines) {
		Canvas forward(16, 16), backward(16, 16);
		forward.StrokeLine(line[0], line[1], kWhite);
		backward.StrokeLine(line[1], line[0], kWhite);
		ASSERT_TRUE(std::equal(forward.Pixels(), forward.Pixels() + 256, backward.Pixels()))
			<< "(" << line[0].x << ", " << line[0].y << ") to (" << line[1].x << ", " << line[1].y
			<< ")";
		EXPECT_NE(forward.PixelAt(int32(line[0].x), int32(line[0].y)), 0u);
		EXPECT_NE(forward.PixelAt(int32(line[1].x), int32(line[1].y)), 0u);
	}
}

TEST(CanvasBlend, CoverageMixesTheColourOverWhatIsThere)
{
	struct Case {
		uint8 coverage;
		uint32 under;
		uint32 over;
		uint32 result;
	};
	// A coverage of 0 or 255 must be exact. For 64, red is 255 * 191 / 255 = 191 (bf) and blue 255
	// * 64 / 255 = 64 (40).
	const Case cases[] = {
		{255, 0x123456, 0xabcdef, 0xabcdef},
		{0, 0x123456, 0xabcdef, 0x123456},
		{128, 0x000000, 0xffffff, 0x808080},
		{64, 0xff0000, 0x0000ff, 0xbf0040},
	};
	for (const Case& c : cases) {
		Canvas canvas(1, 1);
		canvas.Pixels()[0] = c.under;
		canvas.BlendMask(0, 0, &c.coverage, 1, 1, 1, c.over);
		EXPECT_EQ(canvas.PixelAt(0, 0), c.result) << "coverage " << int(c.coverage);
	}
}

TEST(CanvasBlend, MasksFarOutsideOrMalformedWriteNothing)
{
	const uint8 mask[4] = {255, 255, 255, 255};
	Canvas canvas(4, 4);
	canvas.TakeDirty();
	// Here x plus the width of 2 no longer fits int32, so the cut at the edges cannot rest on
	// plain 32-bit additions. The later calls pass a null mask, a negative width and a height of
	// zero.
	canvas.BlendMask(INT32_MAX - 1, 0, mask, 2, 2, 2, kWhite);
	canvas.BlendMask(INT32_MIN, INT32_MIN, mask, 2, 2, 2, kWhite);
	canvas.BlendMask(0, 0, nullptr, 2, 2, 2, kWhite);
	canvas.BlendMask(0, 0, mask, -2, 2, 2, kWhite);
	canvas.BlendMask(0, 0, mask, 2, 0, 2, kWhite);
	EXPECT_TRUE(canvas.TakeDirty().IsEmpty());
	EXPECT_TRUE(
		std::all_of(canvas.Pixels(), canvas.Pixels() + 16, [](uint32 p) { return p == 0; }));
}

TEST(CanvasBuffer, ResizeKeepsTheOverlapAndBlackensTheRest)
{
	Canvas canvas(4, 3);
	for (int32 i = 0; i < 12; i++)
		canvas.Pixels()[i] = uint32(i + 1);
	// The row length changes from 4 to 3, so the kept pixels must move: 4 and 8 are cut off and 5
	// becomes the first pixel of the second row, at index 3 instead of 4.
	canvas.Resize(3, 5);
	const uint32 grown[5][3] = {{1, 2, 3}, {5, 6, 7}, {9, 10, 11}, {0, 0, 0}, {0, 0, 0}};
	for (int32 y = 0; y < 5; y++)
		for (int32 x = 0; x < 3; x++)
			EXPECT_EQ(canvas.PixelAt(x, y), grown[y][x]) << "at (" << x << ", " << y << ")";
	EXPECT_EQ(canvas.Clip(), (IntRect{0, 0, 2, 4}));
	EXPECT_EQ(canvas.TakeDirty(), (IntRect{0, 0, 2, 4}));

	// A negative width is taken as 0, and drawing on a canvas that has no pixels must do nothing.
	canvas.Resize(-3, 7);
	EXPECT_EQ(canvas.Width(), 0);
	EXPECT_TRUE(canvas.Clip().IsEmpty());
	canvas.FillRect(BRect(0, 0, 10, 10), kWhite);
	canvas.FillEllipse(BRect(0, 0, 10, 10), kWhite);
	canvas.StrokeLine(BPoint(0, 0), BPoint(10, 10), kWhite);
	EXPECT_TRUE(canvas.TakeDirty().IsEmpty());
}

TEST(CanvasBuffer, MagnifyDrawsEachPixelAsAnExactBlockCutAtTheEdges)
{
	Canvas source(3, 2);
	for (int32 i = 0; i < 6; i++)
		source.Pixels()[i] = uint32(i + 1);
	struct Case {
		int32 width, height, scale;
		std::vector<std::vector<uint32>> expected;  // 9: left as it was
	};
	const Case cases[] = {
		{3, 2, 1, {{1, 2, 3}, {4, 5, 6}}},
		{6, 4, 2, {{1, 1, 2, 2, 3, 3}, {1, 1, 2, 2, 3, 3}, {4, 4, 5, 5, 6, 6}, {4, 4, 5, 5, 6, 6}}},
		{5, 3, 2, {{1, 1, 2, 2, 3}, {1, 1, 2, 2, 3}, {4, 4, 5, 5, 6}}},
		{7, 5, 2,
			{{1, 1, 2, 2, 3, 3, 9}, {1, 1, 2, 2, 3, 3, 9}, {4, 4, 5, 5, 6, 6, 9},
				{4, 4, 5, 5, 6, 6, 9}, {9, 9, 9, 9, 9, 9, 9}}},
		{8, 4, 3,
			{{1, 1, 1, 2, 2, 2, 3, 3}, {1, 1, 1, 2, 2, 2, 3, 3}, {1, 1, 1, 2, 2, 2, 3, 3},
				{4, 4, 4, 5, 5, 5, 6, 6}}},
		{1, 1, 8, {{1}}},
		{2, 2, 0, {{9, 9}, {9, 9}}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.scale);
		Canvas picture(c.width, c.height);
		// 9 marks what Magnify must leave alone. Pixels() makes the whole canvas dirty, so
		// TakeDirty has to come after the fill.
		std::fill_n(picture.Pixels(), c.width * c.height, 9u);
		picture.TakeDirty();
		picture.Magnify(source, c.scale);
		for (int32 y = 0; y < c.height; y++) {
			for (int32 x = 0; x < c.width; x++) {
				EXPECT_EQ(picture.PixelAt(x, y), c.expected[y][x])
					<< "at (" << x << ", " << y << ")";
			}
		}
		// The 3x2 source covers 3 * scale by 2 * scale pixels, cut at the canvas: at scale 2 on
		// 7x5 that is columns 0 to 5 and rows 0 to 3. With scale 0 the pixels are checked and the
		// dirty area is not.
		if (c.scale >= 1) {
			EXPECT_EQ(picture.TakeDirty(),
				(IntRect{0, 0, std::min(c.width, 3 * c.scale) - 1,
					std::min(c.height, 2 * c.scale) - 1}));
		}
	}
}

TEST(CanvasBuffer, ClipAndDirtyStayInsideTheBuffer)
{
	Canvas canvas(8, 6);
	canvas.SetClip(IntRect{-5, 2, 100, 4});
	EXPECT_EQ(canvas.Clip(), (IntRect{0, 2, 7, 4}));
	canvas.SetClip(IntRect{9, 0, 12, 5});
	EXPECT_TRUE(canvas.Clip().IsEmpty());
	canvas.FillRect(BRect(0, 0, 7, 5), kWhite);
	EXPECT_EQ(canvas.PixelAt(0, 0), 0u);
	canvas.ResetClip();
	canvas.TakeDirty();
	canvas.MarkDirty(IntRect{-10, -10, 3, 2});
	canvas.MarkDirty(IntRect{6, 5, 50, 50});
	EXPECT_EQ(canvas.TakeDirty(), (IntRect{0, 0, 7, 5}));
}

TEST(CanvasBuffer, PixelsOfRoundsAndSaturates)
{
	struct Case {
		BRect rect;
		IntRect pixels;
	};
	// Halves go up, also below zero: 2.5 becomes 3 and -0.5 becomes 0. A rectangle turned inside
	// out stays so, which drawing takes as nothing. Values too large stop at 536870912, which is 2
	// to the power of 29, so sums of two still fit int32. NaN on a side gives an empty rectangle.
	const Case cases[] = {
		{BRect(0, 0, 0, 0), {0, 0, 0, 0}},
		{BRect(1.49f, 2.5f, 3.51f, -0.5f), {1, 3, 4, 0}},
		{BRect(-1e30f, -kInfinity, 1e30f, kWrapped),
			{-536870912, -536870912, 536870912, 536870912}},
		{BRect(kNaN, 0, 1, 1), {}},
		{BRect(0, 0, 1, kNaN), {}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(Canvas::PixelsOf(c.rect), c.pixels)
			<< c.rect.left << ", " << c.rect.top << ", " << c.rect.right << ", " << c.rect.bottom;
}

// 150 is no multiple of the 8-pixel cells that the expected damage below is laid out in, so the
// last column of cells is cut short.
constexpr int32 kWideWidth = 150;
constexpr int32 kWideHeight = 40;
const BRect kEverything(0, 0, kWideWidth - 1, kWideHeight - 1);
const IntRect kWhole{0, 0, kWideWidth - 1, kWideHeight - 1};

// A canvas cleared to black, with nothing left to take.
Canvas Cleared()
{
	Canvas canvas(kWideWidth, kWideHeight);
	// A fill of the whole canvas leaves it known to hold one colour, the state from which a later
	// whole fill in that colour may write only what was drawn since.
	canvas.FillRect(kEverything, 0);
	canvas.TakeDamage();
	return canvas;
}

bool AllPixelsAre(const Canvas& canvas, uint32 color)
{
	const uint32* pixels = canvas.Pixels();
	return std::all_of(pixels, pixels + size_t(canvas.Width()) * size_t(canvas.Height()),
		[color](uint32 pixel) { return pixel == color; });
}

std::vector<IntRect> Rects(const Damage& damage)
{
	return std::vector<IntRect>(damage.begin(), damage.end());
}

TEST(CanvasDamage, EachWriteIsDamagedAtTheSizeOfWhatItWrote)
{
	struct Case {
		const char* name;
		std::function<void(Canvas&)> draw;
		std::vector<IntRect> damaged;
	};
	// One write alone is reported at its own size. Several are widened to cells of 8 pixels and
	// then cut to the bounds of all: 2,2 to 3,3 fills the cell 0 to 7, which starts at 2 because
	// nothing lies further left or up; 140,30 to 141,31 fills 136 to 143 by 24 to 31 and ends at
	// 141.
	const Case cases[] = {
		{"clearing what is clear", [](Canvas& c) { c.FillRect(kEverything, 0); }, {}},
		{"a dot", [](Canvas& c) { c.FillEllipse(BRect(70, 20, 72, 22), kWhite); },
			{{70, 20, 72, 22}}},
		{"a square of four pixels", [](Canvas& c) { c.FillRect(BRect(63, 15, 64, 16), kWhite); },
			{{63, 15, 64, 16}}},
		{"a dot at the far corner",
			[](Canvas& c) { c.StrokeLine(BPoint(149, 39), BPoint(149, 39), kWhite); },
			{{149, 39, 149, 39}}},
		{"a part in the colour it has", [](Canvas& c) { c.FillRect(BRect(10, 10, 20, 12), 0); },
			{{10, 10, 20, 12}}},
		{"a new colour everywhere", [](Canvas& c) { c.FillRect(kEverything, kRed); }, {kWhole}},
		{"two dots far apart",
			[](Canvas& c) {
				c.FillRect(BRect(2, 2, 3, 3), kWhite);
				c.FillRect(BRect(140, 30, 141, 31), kWhite);
			},
			{{2, 2, 7, 7}, {136, 24, 141, 31}}},
		{"a blend",
			[](Canvas& c) {
				// The pixel with coverage 0 does not change, yet it belongs to the damage: the
				// size is that of the mask.
				const uint8 mask[2] = {0, 128};
				c.BlendMask(127, 31, mask, 2, 1, 2, kWhite);
			},
			{{127, 31, 128, 31}}},
		{"a marked area",
			[](Canvas& c) {
				c.MarkDirty(IntRect{100, 0, 100, 0});
			},
			{{100, 0, 100, 0}}},
		{"handing out the pixels", [](Canvas& c) { c.Pixels(); }, {kWhole}},
		{"a resize to the same size", [](Canvas& c) { c.Resize(kWideWidth, kWideHeight); },
			{kWhole}},
	};
	for (const Case& c : cases) {
		Canvas canvas = Cleared();
		c.draw(canvas);
		EXPECT_EQ(Rects(canvas.TakeDamage()), c.damaged) << c.name;
		EXPECT_TRUE(canvas.TakeDamage().IsEmpty()) << c.name;
		EXPECT_TRUE(canvas.Dirty().IsEmpty()) << c.name;
	}
}

TEST(CanvasDamage, ClearingADrawnFrameRewritesExactlyWhatWasDrawn)
{
	Canvas canvas = Cleared();
	canvas.FillEllipse(BRect(4, 4, 6, 6), kWhite);
	canvas.FillRect(BRect(140, 35, 141, 36), kWhite);
	// Drops the report, but not the memory of where the canvas differs from black, which the fill
	// below needs.
	canvas.TakeDamage();

	canvas.FillRect(kEverything, 0);
	EXPECT_EQ(Rects(canvas.TakeDamage()), (std::vector<IntRect>{{4, 4, 7, 7}, {136, 32, 141, 36}}));
	EXPECT_TRUE(AllPixelsAre(canvas, 0));

	canvas.FillRect(kEverything, 0);
	EXPECT_TRUE(canvas.TakeDamage().IsEmpty());
}

// More shapes than the clear reads ahead, of every short row length and wider, some on the
// edges: all are black again.
TEST(CanvasDamage, ClearingManyShapesRewritesEveryOne)
{
	Canvas canvas = Cleared();
	for (int32 i = 0; i < 300; i++) {
		// Lefts run from -3 to 152 and tops from -3 to 42, past the edges on all sides; sizes 0 to
		// 11 give rows of 1 to 12 pixels.
		const float x = float(i * 37 % (kWideWidth + 6) - 3),
					y = float(i * 11 % (kWideHeight + 6) - 3);
		const float size = float(i % 12);
		if (i % 3 == 0)
			canvas.FillRect(BRect(x, y, x + size, y + float(i % 2)), kWhite);
		else
			canvas.FillEllipse(BRect(x, y, x + size, y + size), kRed);
	}
	ASSERT_FALSE(AllPixelsAre(canvas, 0));
	canvas.TakeDamage();
	canvas.FillRect(kEverything, 0);
	EXPECT_TRUE(AllPixelsAre(canvas, 0));
}

// What was drawn since the canvas held one colour is kept as the rectangles drawn: a fill in that
// colour rewrites those, and nothing else.
TEST(CanvasDamage, AWholeFillInTheCanvassColourRewritesWhatWasDrawn)
{
	struct Case {
		const char* name;
		std::function<void(Canvas&)> draw;
		std::vector<IntRect> rewritten;
	};
	// In the second case the part covers cells 0 to 23 in rows 5 to 12, and the small square the
	// cell 24 to 31 in the first band; side by side they join there as 5 to 31. The second band
	// has the part's cells alone and ends at 23, since the common bounds reach to 31 and cut
	// nothing there.
	const Case cases[] = {
		{"two dots",
			[](Canvas& c) {
				c.FillRect(BRect(2, 3, 2, 3), kWhite);
				c.FillEllipse(BRect(10, 8, 12, 10), kRed);
			},
			{{2, 3, 7, 7}, {8, 8, 12, 10}}},
		{"a part in the canvas's own colour is written again",
			[](Canvas& c) {
				c.FillRect(BRect(30, 1, 31, 2), kWhite);
				c.FillRect(BRect(5, 5, 20, 12), 0);
			},
			{{5, 1, 31, 7}, {5, 8, 23, 12}}},
		{"a glyph",
			[](Canvas& c) {
				const uint8 mask[4] = {0, 80, 160, 255};
				c.BlendMask(40, 6, mask, 2, 2, 2, kWhite);
			},
			{{40, 6, 41, 7}}},
		{"a line", [](Canvas& c) { c.StrokeLine(BPoint(60, 2), BPoint(67, 2), kWhite); },
			{{60, 2, 67, 2}}},
	};
	for (const Case& c : cases) {
		Canvas canvas = Cleared();
		c.draw(canvas);
		canvas.TakeDamage();
		canvas.FillRect(kEverything, 0);
		EXPECT_EQ(Rects(canvas.TakeDamage()), c.rewritten) << c.name;
		EXPECT_TRUE(AllPixelsAre(canvas, 0)) << c.name;
		canvas.FillRect(kEverything, 0);
		EXPECT_TRUE(canvas.TakeDamage().IsEmpty()) << c.name;
	}
}

TEST(CanvasDamage, WhatWasWrittenInPartIsRewrittenByTheNextWholeFill)
{
	struct Case {
		const char* name;
		std::function<void(Canvas&)> draw;
		IntRect part;
	};
	// Each of these leaves the red canvas in two colours. If one were mistaken for a whole fill,
	// or went unnoticed, the next whole fill would skip pixels that still differ.
	const Case cases[] = {
		{"a small rectangle", [](Canvas& c) { c.FillRect(BRect(1, 1, 2, 2), kWhite); },
			{1, 1, 2, 2}},
		{"a whole-canvas rectangle cut by the clip",
			[](Canvas& c) {
				// The rectangle covers the canvas but the clip does not let it write everywhere,
				// so the canvas must not be taken as white.
				c.SetClip(IntRect{0, 0, 31, 15});
				c.FillRect(kEverything, kWhite);
				c.ResetClip();
			},
			{0, 0, 31, 15}},
		{"pixels written directly", [](Canvas& c) { c.Pixels()[1] = kWhite; }, {1, 0, 1, 0}},
	};
	// Filled back with the old colour, or with the colour of the part.
	for (const Case& c : cases)
		for (const uint32 color : {kRed, kWhite}) {
			Canvas canvas = Cleared();
			canvas.FillRect(kEverything, kRed);
			c.draw(canvas);
			canvas.TakeDamage();
			canvas.FillRect(kEverything, color);
			EXPECT_TRUE(AllPixelsAre(canvas, color)) << c.name << " then " << std::hex << color;
			const Damage& damage = canvas.TakeDamage();
			// Asks that one rectangle holds the whole part, not for an exact list: with white the
			// rest of the canvas must be written too.
			EXPECT_TRUE(std::any_of(damage.begin(), damage.end(), [&](const IntRect& rect) {
				return rect.Intersect(c.part) == c.part;
			})) << c.name;
		}
}

TEST(CanvasDamage, TakingTheDirtyBoundsTakesTheDamageToo)
{
	Canvas canvas = Cleared();
	canvas.FillRect(BRect(70, 20, 70, 20), kWhite);
	EXPECT_EQ(canvas.TakeDirty(), (IntRect{70, 20, 70, 20}));
	EXPECT_TRUE(canvas.TakeDamage().IsEmpty());
}

// Frames of particles drawn and cleared as a saver does: whatever changed from one frame to the
// next lies in the damage, which stays with the particles: their cells, a small part of the frame.
TEST(CanvasDamage, CoversEveryChangedPixelWithLittleWaste)
{
	Canvas canvas(320, 200);
	// The picture as of the frame before, brought up to date pixel by pixel below; it starts black
	// like the canvas.
	std::vector<uint32> before(size_t(320) * 200, 0);
	uint32 seed = 7;
	auto next = [&seed](uint32 range) {
		seed = seed * 1103515245u + 12345u;
		return (seed >> 8) % range;
	};
	int64 changed = 0;
	int64 pushed = 0;
	for (int frame = 0; frame < 200; frame++) {
		canvas.FillRect(BRect(0, 0, 319, 199), 0);
		for (int particle = 0; particle < 80; particle++) {
			const float x = float(int32(next(340)) - 10);
			const float y = float(int32(next(220)) - 10);
			const float size = float(next(4));
			// The grey is at least 0x010101, so no particle is drawn in the black of the clear.
			canvas.FillEllipse(BRect(x, y, x + size, y + size), 0x10101u * (1 + next(200)));
		}
		if (frame % 50 == 0)
			canvas.FillRect(BRect(100, 50, 139, 79), kWhite);
		const Damage& damage = canvas.TakeDamage();
		pushed += damage.Area();
		for (int32 y = 0; y < 200; y++)
			for (int32 x = 0; x < 320; x++) {
				uint32& old = before[size_t(y) * 320 + size_t(x)];
				if (old == canvas.PixelAt(x, y))
					continue;
				changed++;
				old = canvas.PixelAt(x, y);
				ASSERT_TRUE(std::any_of(damage.begin(), damage.end(),
					[&](const IntRect& rect) {
						return rect.Intersect(IntRect{x, y, x, y}) == IntRect{x, y, x, y};
					}))
					<< "frame " << frame << " pixel " << x << ", " << y;
			}
	}
	// A quarter of all the pixels of the 200 frames, 3,200,000 of 12,800,000. Reporting the whole
	// canvas each time would cover every change and still fail here.
	EXPECT_LE(pushed, int64(200) * 320 * 200 / 4);
}

TEST(Damage, SimplifiedItCoversTheSamePixelsInBands)
{
	struct Case {
		const char* name;
		std::vector<IntRect> added;
		std::vector<IntRect> simplified;
	};
	// Cells are 8 pixels a side, joined along a row where they touch and cut to the bounds of all.
	// Dots at 0 and 16 leave the cell 8 to 15 free and stay two rectangles; with another at 9 the
	// cells join. Past the bitmap's width the cells grow: in cells of 128, 70000 falls in number
	// 546, which begins at 69888.
	const Case cases[] = {
		{"nothing", {}, {}},
		{"an empty rectangle", {IntRect()}, {}},
		{"one alone, as it is", {{3, 3, 5, 5}}, {{3, 3, 5, 5}}},
		{"in one cell, the cell within the bounds", {{1, 1, 2, 2}, {4, 5, 5, 6}}, {{1, 1, 5, 6}}},
		{"one inside another", {{0, 0, 15, 15}, {2, 2, 3, 3}}, {{0, 0, 15, 15}}},
		{"far apart", {{0, 0, 1, 1}, {50, 0, 51, 1}, {0, 50, 1, 51}},
			{{0, 0, 7, 7}, {48, 0, 51, 7}, {0, 48, 7, 51}}},
		{"cells side by side joined", {{0, 0, 0, 0}, {9, 0, 9, 0}, {20, 0, 20, 0}},
			{{0, 0, 20, 0}}},
		{"a cell between them left out", {{0, 0, 0, 0}, {16, 0, 16, 0}},
			{{0, 0, 7, 0}, {16, 0, 16, 0}}},
		{"overlapping, cut into bands", {{0, 0, 9, 9}, {20, 0, 29, 0}, {5, 5, 14, 14}},
			{{0, 0, 29, 7}, {0, 8, 15, 14}}},
		{"the same cells on the rows below lengthen the band",
			{{0, 0, 1, 1}, {0, 20, 1, 21}, {0, 10, 1, 10}}, {{0, 0, 1, 21}}},
		{"too wide for the bitmap, in larger cells", {{0, 0, 0, 0}, {70000, 70000, 70000, 70000}},
			{{0, 0, 127, 127}, {69888, 69888, 70000, 70000}}},
	};
	for (const Case& c : cases) {
		Damage damage;
		for (const IntRect& rect : c.added)
			damage.Add(rect);
		damage.Simplify();
		EXPECT_EQ(Rects(damage), c.simplified) << c.name;
	}
}

// What the X server asks of a clip it is told lies in bands, and what its regions rely on: no
// band overlaps another, and on every row the rectangles share their band's top and bottom and
// lie apart from left to right. They cover every pixel added, and no pixel outside the cells
// that the rectangles added touch.
TEST(Damage, ManyRectanglesSimplifiedLieInBandsAndCoverTheirPixels)
{
	constexpr int32 kSize = 200;
	uint32 seed = 11;
	auto next = [&seed](uint32 range) {
		seed = seed * 1103515245u + 12345u;
		return int32((seed >> 8) % range);
	};
	// From a few rectangles apart to many on top of each other.
	for (int round = 0; round < 20; round++) {
		Damage damage;
		// From 10 rectangles in the first round to 580 in the last, each up to 12 pixels a side
		// and cut to the 200x200 square.
		for (int i = 0; i < 10 + 30 * round; i++) {
			const int32 x = next(kSize), y = next(kSize);
			damage.Add(IntRect{x, y, std::min(x + next(12), kSize - 1),
				std::min(y + next(12), kSize - 1)});
		}
		// Read from the damage before Simplify replaces its rectangles. It is what the damage
		// holds that must stay covered, which may be more than was added once Add has joined or
		// bounded them.
		std::vector<bool> covered(size_t(kSize) * kSize, false);
		for (const IntRect& rect : damage)
			for (int32 y = rect.top; y <= rect.bottom; y++)
				for (int32 x = rect.left; x <= rect.right; x++)
					covered[size_t(y) * kSize + size_t(x)] = true;
		constexpr int32 kSide = Damage::kCellSide;
		const int32 cellsAcross = (kSize + kSide - 1) / kSide;
		std::vector<bool> touched(size_t(cellsAcross) * size_t(cellsAcross), false);
		auto cell = [&](int32 x, int32 y) {
			return size_t(y / kSide) * size_t(cellsAcross) + size_t(x / kSide);
		};
		for (const IntRect& rect : damage)
			for (int32 y = rect.top; y <= rect.bottom; y++)
				for (int32 x = rect.left; x <= rect.right; x++)
					touched[cell(x, y)] = true;
		damage.Simplify();
		std::vector<bool> banded(size_t(kSize) * kSize, false);
		const IntRect* before = nullptr;
		for (const IntRect& rect : damage) {
			if (before != nullptr && rect.top == before->top) {
				EXPECT_EQ(rect.bottom, before->bottom) << "round " << round;
				EXPECT_GT(rect.left, before->right + 1) << "round " << round;
			} else if (before != nullptr) {
				EXPECT_GT(rect.top, before->bottom) << "round " << round;
			}
			before = &rect;
			for (int32 y = rect.top; y <= rect.bottom; y++)
				for (int32 x = rect.left; x <= rect.right; x++) {
					EXPECT_FALSE(banded[size_t(y) * kSize + size_t(x)])
						<< "round " << round << " pixel " << x << ", " << y << " twice";
					EXPECT_TRUE(touched[cell(x, y)])
						<< "round " << round << " pixel " << x << ", " << y << " in no cell added";
					banded[size_t(y) * kSize + size_t(x)] = true;
				}
		}
		for (size_t i = 0; i < covered.size(); i++)
			ASSERT_TRUE(banded[i] || !covered[i])
				<< "round " << round << " pixel " << i % kSize << ", " << i / kSize;
	}
}

TEST(Damage, PastItsCapacityHoldsTheBounds)
{
	Damage damage;
	// Dots too far apart to join.
	for (size_t i = 0; i <= Damage::kCapacity; i++) {
		// A grid 50 pixels apart, 64 dots to a row. The loop runs one dot past the capacity: at
		// the last one that fits the count is still exact, and the one after leaves a single
		// rectangle around them all, whose right edge is 63 * 50 = 3150.
		const int32 x = int32(i % 64) * 50, y = int32(i / 64) * 50;
		damage.Add(IntRect{x, y, x, y});
		if (i + 1 == Damage::kCapacity) {
			ASSERT_EQ(damage.Count(), Damage::kCapacity);
		}
	}
	EXPECT_EQ(Rects(damage),
		(std::vector<IntRect>{{0, 0, 3150, int32(Damage::kCapacity / 64) * 50}}));
}

}  // namespace

namespace {

// Small ellipses come from stamps; a round rectangle whose radii reach past its middle is the
// same ellipse through the general path. The two must agree pixel for pixel wherever the shape
// lies, cut by the clip or not, up to the largest canvases.
TEST(CanvasEllipse, SmallEllipsesHaveTheGeneralPathsPixelsAnywhere)
{
	constexpr int32 kWidth = 16400;
	constexpr int32 kHeight = 14;
	Canvas stamped(kWidth, kHeight);
	Canvas general(kWidth, kHeight);
	// Left edges near both ends of the canvas, from wholly outside to well within: at -11 a shape
	// 10 wide ends at -2. The middle is left out.
	std::vector<int32> lefts;
	for (int32 x = -11; x <= 300; x++)
		lefts.push_back(x);
	for (int32 x = kWidth - 300; x <= kWidth + 1; x++)
		lefts.push_back(x);
	const IntRect clips[] = {{0, 0, kWidth - 1, kHeight - 1}, {5, 4, kWidth - 7, 8}};
	for (const IntRect& clip : clips)
		for (int32 width = 1; width <= 10; width++)
			for (int32 height = 1; height <= 10; height++)
				for (int32 left : lefts)
					for (float shift : {0.0f, 0.4f}) {
						stamped.SetClip(clip);
						general.SetClip(clip);
						// The shift of 0.4 must not show: left + 0.4 and 2 - 0.4 round to the same
						// pixels as without it.
						const float x = float(left) + shift, y = 2 - shift;
						const BRect rect(x, y, x + float(width - 1), y + float(height - 1));
						stamped.FillEllipse(rect, kWhite);
						general.FillRoundRect(rect, 1e6f, 1e6f, kWhite);
						for (int32 row = 0; row < kHeight; row++)
							for (int32 column = std::max(left - 1, 0);
								 column <= std::min(left + width, kWidth - 1); column++) {
								ASSERT_EQ(stamped.PixelAt(column, row),
									general.PixelAt(column, row))
									<< width << "x" << height << " at " << x << ", clip "
									<< clip.left << " at (" << column << ", " << row << ")";
							}
						// The pixel loop looks only at the shape's columns and one more on either
						// side; equal damage shows that neither path reports writes the other does
						// not.
						ASSERT_EQ(Rects(stamped.TakeDamage()), Rects(general.TakeDamage()))
							<< width << "x" << height << " at " << x << ", clip " << clip.left;
						// The clip goes first, or the black box would be cut by it. The damage of
						// this box is not taken, so it joins the next comparison, the same on both
						// canvases.
						stamped.ResetClip();
						general.ResetClip();
						const BRect box(float(left - 1), 0, float(left + width), kHeight - 1);
						stamped.FillRect(box, 0);
						general.FillRect(box, 0);
					}
}

}  // namespace

#include <graphics/Canvas.h>
#include <interface/DeviceMap.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

void PrintTo(const IntRect& rect, std::ostream* out)
{
	*out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom
		 << ")";
}

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

// A logical rectangle covers the pixels the canvas would fill for it, each an exact block.
TEST(DeviceMap, RectanglesCoverTheBlocksOfTheirLogicalPixels)
{
	struct Case {
		BRect rect;
		BPoint shift;
		int32 scale;
		IntRect pixels;
	};
	const Case cases[] = {
		{BRect(3, 4, 3, 4), BPoint(), 1, {3, 4, 3, 4}},
		{BRect(3, 4, 3, 4), BPoint(), 2, {6, 8, 7, 9}},
		{BRect(0, 0, 9, 4), BPoint(10, 20), 3, {30, 60, 59, 74}},
		// Edges round to the nearest logical pixel first, as the canvas rounds them.
		{BRect(1.4f, 1.6f, 2.5f, 3.2f), BPoint(), 2, {2, 4, 7, 7}},
		{BRect(-2, -1, 1, 0), BPoint(), 2, {-4, -2, 3, 1}},
		{BRect(5, 5, 4, 9), BPoint(), 2, {}},  // right < left
		{BRect(kNaN, 0, 3, 3), BPoint(), 2, {}},
		// Saturated far away, never wrapped.
		{BRect(-1e30f, 0, 1e30f, 1), BPoint(), 8, {INT32_MIN, 0, INT32_MAX, 15}},
	};
	for (const Case& c : cases) {
		const DeviceMap map(c.shift, c.scale);
		const IntRect pixels = map.Pixels(c.rect);
		EXPECT_EQ(pixels.IsEmpty(), c.pixels.IsEmpty()) << c.rect.left << ", " << c.rect.top;
		if (!c.pixels.IsEmpty()) {
			EXPECT_EQ(pixels, c.pixels) << c.rect.left << ", " << c.rect.top;
		}
		const BRect area = map.Area(c.rect);
		// Beyond the canvas's reach it saturates the area again.
		if (!c.pixels.IsEmpty() && c.pixels.right < INT32_MAX) {
			EXPECT_EQ(Canvas::PixelsOf(area), c.pixels) << "the area as the canvas takes it";
		}
	}
}

// At a scale of 1 coordinates are only shifted: the canvas rounds them exactly as before.
TEST(DeviceMap, AtOneEveryCoordinateIsOnlyShifted)
{
	const DeviceMap map(BPoint(10.5f, -3), 1);
	EXPECT_EQ(map.Area(BRect(1.25f, 2, 3, 4.75f)), BRect(11.75f, -1, 13.5f, 1.75f));
	EXPECT_EQ(map.Pixel(BPoint(0.25f, 0.75f)), BPoint(10.75f, -2.25f));
	EXPECT_EQ(map.Point(BPoint(1, 2)), BPoint(11.5f, -1));
	EXPECT_EQ(map.Middle(BPoint(4.25f, 0)), BPoint(14.75f, -3));
	EXPECT_EQ(map.Length(3), 3);
}

TEST(DeviceMap, PointsLandOnTheirBlocksOrTheFinerGrid)
{
	const DeviceMap map(BPoint(5, 6), 3);
	// A pen of three device pixels from a block's top left covers that block.
	EXPECT_EQ(map.Pixel(BPoint(1, 2)), BPoint(18, 24));
	EXPECT_EQ(map.Pixel(BPoint(1.4f, 1.6f)), BPoint(18, 24));
	EXPECT_TRUE(std::isnan(map.Pixel(BPoint(kNaN, 2)).x));
	// Text's baseline begins between blocks as it asks.
	EXPECT_EQ(map.Point(BPoint(1.5f, 2)), BPoint(19.5f, 24));
	EXPECT_EQ(map.Length(2.5f), 7.5f);
}

// A triangle's corner is the middle of its block, whichever triangle it belongs to.
TEST(DeviceMap, CornersLieInTheMiddleOfTheirBlocks)
{
	EXPECT_EQ(DeviceMap(BPoint(5, 6), 3).Middle(BPoint(1, 2)), BPoint(19, 25));
	EXPECT_EQ(DeviceMap(BPoint(), 2).Middle(BPoint(1.4f, 0)), BPoint(2.5f, 0.5f));
	EXPECT_EQ(Canvas::PixelsOf(BRect(BPoint(2.5f, 0.5f), BPoint(2.5f, 0.5f))),
		(IntRect{3, 1, 3, 1}))
		<< "the canvas rounds a middle between pixels down and right";
	EXPECT_TRUE(std::isnan(DeviceMap(BPoint(), 2).Middle(BPoint(kNaN, 0)).x));
}

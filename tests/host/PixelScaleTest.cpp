/*
 * Checks the pixel scale arithmetic against tables: ScaleFor takes an asked scale from 1 to 8 as
 * it is and otherwise rounds the density over 96 dpi, and LogicalExtent divides a length by the
 * scale, rounding up.
 */
#include <PixelScale.h>

#include <gtest/gtest.h>

namespace {

TEST(PixelScale, AutoRoundsTheDensityToAWholeScaleFromOneToEight)
{
	using Density = Monitor::Density;
	struct Case {
		float dpi;
		Density density;
		uint32 asked;
		int32 scale;
	};
	// 143 / 96 is 1.49 and gives 1; 30 dpi would round to 0 and 5000 to 52, so they are held at 1
	// and 8.
	const Case cases[] = {
		{96, Density::size, 0, 1},
		{143, Density::size, 0, 1},
		{144, Density::xftDpi, 0, 2},  // one and a half rounds up
		{192, Density::screen, 0, 2},
		{288, Density::gdkScale, 0, 3},
		{30, Density::size, 0, 1},
		{5000, Density::size, 0, 8},
		{0, Density::unknown, 0, 1},
		{192, Density::size, 1, 1},
		{96, Density::size, 8, 8},
		{192, Density::size, 9, 2},  // beyond the range, as a stored value may be: auto
		{192, Density::size, 4294967295u, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.dpi << " dpi, asked " << c.asked);
		Monitor monitor;
		monitor.dpi = c.dpi;
		monitor.density = c.density;
		EXPECT_EQ(ScaleFor(monitor, c.asked), c.scale);
	}
}

TEST(PixelScale, TheLastLogicalPixelMayBeCutByTheEdge)
{
	EXPECT_EQ(LogicalExtent(1920, 1), 1920);
	EXPECT_EQ(LogicalExtent(1920, 2), 960);
	EXPECT_EQ(LogicalExtent(1921, 2), 961);
	EXPECT_EQ(LogicalExtent(97, 3), 33);
	EXPECT_EQ(LogicalExtent(1, 8), 1);
}

}  // namespace

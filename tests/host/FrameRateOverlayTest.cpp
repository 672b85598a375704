// The frame rate drawn over a saver's picture, on a canvas without a window.
#include <FrameRateOverlay.h>
#include <SaverRunner.h>

#include <graphics/Canvas.h>
#include <interface/View.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The view draws into the canvas, so the canvas is declared first and destroyed last. The overlay
// lives through a whole test, as its figure builds up over calls of Frame.
class FrameRateOverlayTest : public testing::Test {
protected:
	// A frame of a saver that draws black, with the overlay over it, as the runner draws them.
	std::vector<uint32> Frame(bigtime_t now)
	{
		// Painting everything black again removes the previous text, so two frames differ only by
		// what the overlay draws now.
		view->SetLowColor(0, 0, 0);
		view->FillRect(view->Bounds(), B_SOLID_LOW);
		overlay.Draw(view.get(), now);
		std::vector<uint32> pixels;
		for (int32 y = 0; y < canvas.Height(); y++)
			for (int32 x = 0; x < canvas.Width(); x++)
				pixels.push_back(canvas.PixelAt(x, y));
		return pixels;
	}

	Canvas canvas{320, 200};
	std::unique_ptr<BView> view{SaverRunner::NewView(BRect(0, 0, 319, 199))};
	FrameRateOverlay overlay;

	void SetUp() override { view->SetOffscreenCanvas(&canvas); }
};

TEST_F(FrameRateOverlayTest, LightTextOnADarkBoxInTheTopLeftCorner)
{
	view->SetHighColor(1, 2, 3);
	std::vector<uint32> pixels = Frame(0);
	int box = 0, light = 0;
	for (size_t i = 0; i < pixels.size(); i++) {
		// Undoes the row by row order of Frame: index 650 is x 10, y 2.
		const int32 x = int32(i % 320), y = int32(i / 320);
		if (pixels[i] == 0)
			continue;
		EXPECT_TRUE(x < 120 && y < 40) << "lit at " << x << "," << y;
		box += pixels[i] == 0x181818;
		light += (pixels[i] & 0xff) > 0xc0 && ((pixels[i] >> 8) & 0xff) > 0xc0;
	}
	EXPECT_GT(box, 500);
	EXPECT_GT(light, 10);
	EXPECT_EQ(view->HighColor(), make_color(1, 2, 3)) << "the saver's colour is left as it was";
}

TEST_F(FrameRateOverlayTest, TheFigureIsMeasuredAgainEverySecond)
{
	const std::vector<uint32> unmeasured = Frame(0);
	std::vector<uint32> twenty;
	// Times are in microseconds: steps of 50 ms make 20 frames, the last exactly at the full
	// second.
	for (bigtime_t now = 50000; now <= 1000000; now += 50000)
		twenty = Frame(now);
	EXPECT_NE(twenty, unmeasured) << "20 frames in the first second give a figure";
	EXPECT_EQ(Frame(1100000), twenty) << "it stands for the rest of the second";
	std::vector<uint32> ten;
	// Nine frames here and the one at 1.1 s make ten in the second second, half as many as before.
	for (bigtime_t now = 1200000; now <= 2000000; now += 100000)
		ten = Frame(now);
	EXPECT_NE(ten, twenty);
}

}  // namespace

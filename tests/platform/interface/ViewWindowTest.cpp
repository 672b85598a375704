/*
 * Draws the shared scene offscreen and again through a window on the headless display, and asks
 * for the same pixels from both. Two pixels are first checked against known colours, so two
 * equally wrong pictures cannot pass.
 */
#include "HeadlessApp.h"
#include "SceneViews.h"

namespace {

class ViewWindowTest : public HeadlessApp {};

TEST_F(ViewWindowTest, AWindowShowsWhatTheSameViewsDrawOffscreen)
{
	const Canvas offscreen = SceneOffscreen();
	// The nested view's last pixel inside the inner one, and the first one past it.
	EXPECT_EQ(offscreen.PixelAt(57, 41), kSceneNested.Pixel());
	EXPECT_EQ(offscreen.PixelAt(58, 41), kSceneOuter.Pixel());

	auto* window = new BWindow(BRect(100, 100, 199, 179), "scene", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(NewSceneTree());
	Shown(window);
	const Canvas shown = display->Pixels(window);
	ASSERT_EQ(shown.Width(), 100);
	ASSERT_EQ(shown.Height(), 80);
	// Offscreen (0, 0) is the window's (10, 10), where the outer view begins.
	for (int32 y = 0; y < 50; y++)
		for (int32 x = 0; x < 70; x++)
			ASSERT_EQ(shown.PixelAt(x + 10, y + 10), offscreen.PixelAt(x, y))
				<< "at (" << x << ", " << y << ") of the outer view";
	Quit(window);
}

}  // namespace

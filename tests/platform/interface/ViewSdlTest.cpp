/*
 * Opens one borderless window holding the shared scene tree through the SDL display, then compares
 * what the screen shows with the same tree painted into a plain canvas. The grab is polled until
 * it matches, and a pixel by pixel pass afterwards names the first point that differs.
 */
#include "SceneViews.h"
#include "SdlApp.h"

#include <interface/Window.h>

#include <gtest/gtest.h>

namespace {

// The views of the headless window test, in a real SDL window on a private X server.
TEST(ViewSdl, AnSdlWindowShowsWhatTheSameViewsDrawOffscreen)
{
	SdlApp sdl(320, 240);
	DisplayOptions options;
	options.kind = DisplayOptions::Kind::sdl;
	const std::string error = sdl.Open(options);
	ASSERT_EQ(error, "");

	const BRect frame(100, 80, 199, 159);
	auto* window = new BWindow(frame, "scene", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(NewSceneTree());
	window->Show();

	const Canvas expected = SceneOffscreen();
	// BRect edges are inclusive, so the 70 x 50 outer view spans 110 to 179 by 90 to 139 on the
	// screen.
	const BRect outer(frame.left + 10, frame.top + 10, frame.left + 79, frame.top + 59);
	Canvas shown;
	// The sizes are compared first, so that std::equal never reads past a grab of another size.
	SdlApp::Eventually([&] {
		shown = sdl.Grab(outer);
		return shown.Width() == expected.Width() && shown.Height() == expected.Height()
			&& std::equal(expected.Pixels(), expected.Pixels() + 70 * 50, shown.Pixels());
	});
	ASSERT_EQ(shown.Width(), 70);
	ASSERT_EQ(shown.Height(), 50);
	for (int32 y = 0; y < 50; y++)
		for (int32 x = 0; x < 70; x++)
			ASSERT_EQ(shown.PixelAt(x, y), expected.PixelAt(x, y))
				<< "at (" << x << ", " << y << ") of the outer view";
	window->Lock();
	window->Quit();
}

} // namespace

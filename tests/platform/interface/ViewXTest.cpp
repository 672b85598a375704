#include "SceneViews.h"
#include "XApp.h"

#include <interface/Window.h>

#include <gtest/gtest.h>

namespace {

// One display a process: the tests share it.
class ViewX : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new XApp(320, 240);
		error = app->Open(DisplayOptions{DisplayOptions::Kind::desktop});
	}
	static void TearDownTestSuite() { delete app; }

	void SetUp() override { ASSERT_EQ(error, ""); }

	static XApp* app;
	static std::string error;
};

XApp* ViewX::app = nullptr;
std::string ViewX::error;

// The views of the headless window test, in a real X window on a private X server.
TEST_F(ViewX, AnXWindowShowsWhatTheSameViewsDrawOffscreen)
{

	const BRect frame(100, 80, 199, 159);
	auto* window = new BWindow(frame, "scene", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(NewSceneTree());
	window->Show();

	const Canvas expected = SceneOffscreen();
	const BRect outer(frame.left + 10, frame.top + 10, frame.left + 79, frame.top + 59);
	Canvas shown;
	XApp::Eventually([&] {
		shown = app->Grab(outer);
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

// Frames after the first push only what they changed: a dot that goes must go from the screen
// too, and one that comes must show.
TEST_F(ViewX, ADotMovingFarShowsOnlyWhereItIs)
{
	const BRect frame(20, 20, 219, 119);
	auto* window = new BWindow(frame, "dots", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->Show();
	const auto frameWithDotAt = [window](BPoint dot) {
		window->Lock();
		Canvas* canvas = window->GetCanvas();
		canvas->FillRect(BRect(0, 0, 199, 99), 0);
		canvas->FillRect(BRect(dot.x, dot.y, dot.x + 1, dot.y + 1), 0xffffff);
		window->Flush();
		window->Unlock();
	};
	const auto shows = [frame](BPoint dot, uint32 color) {
		return XApp::Eventually([&] { return app->PixelAt(frame.LeftTop() + dot) == color; });
	};
	const BPoint first(150, 50), second(10, 10);
	frameWithDotAt(first);
	EXPECT_TRUE(shows(first, 0xffffff));
	frameWithDotAt(second);
	EXPECT_TRUE(shows(second, 0xffffff));
	EXPECT_TRUE(shows(first, 0));
	window->Lock();
	window->Quit();
}

}  // namespace

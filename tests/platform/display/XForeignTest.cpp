/*
 * Creates a plain X window on the test's own connection, as another program would, and gives its
 * id to the X backend through DisplayOptions. OpenDisplay is first called directly with options
 * that must fail; then XApp::Open starts the application on that window. The results are read back
 * over X, from the handed window rather than from the screen, before and after its owner resizes
 * it.
 */
#include <interface/Screen.h>
#include <interface/View.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "XApp.h"

namespace {

// Drawing into a window that another program (a screen-saver daemon) made and hands over.
TEST(XForeignTest, OpeningFailsClearlyThenDrawsIntoTheHandedWindowAndFollowsItsSize)
{
	XApp app(400, 300);
	ASSERT_NE(app.x, nullptr) << "Xvfb is needed for this test";
	const Window daemon =
		XCreateSimpleWindow(app.x, DefaultRootWindow(app.x), 40, 30, 200, 100, 0, 0, 0);
	XMapWindow(app.x, daemon);
	// Xlib only queues the requests above; the backend uses a connection of its own, so the server
	// must have made the window before its id is used there.
	XSync(app.x, False);

	struct Failure {
		const char* what;
		DisplayOptions options;
		bool withoutDisplay;
		const char* says;
	};
	const Failure failures[] = {
		{"no display", {DisplayOptions::Kind::desktop, 0, false}, true, "DISPLAY"},
		{"no such window", {DisplayOptions::Kind::desktop, 0x1fffff0, false}, false,
			"no X window with the id 0x1fffff0"},
	};
	for (const Failure& failure : failures) {
		SCOPED_TRACE(failure.what);
		// A copy, since unsetenv and setenv may invalidate what getenv returned. It is put back at
		// the end of the pass for the next case.
		const std::string display = getenv("DISPLAY");
		if (failure.withoutDisplay)
			unsetenv("DISPLAY");
		std::string error;
		EXPECT_NE(OpenDisplay(failure.options, &error), B_OK);
		EXPECT_NE(error.find(failure.says), std::string::npos) << error;
		setenv("DISPLAY", display.c_str(), 1);
	}

	const std::string error =
		app.Open(DisplayOptions{DisplayOptions::Kind::desktop, daemon, false});
	ASSERT_TRUE(error.empty()) << error;
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 199, 99));

	auto* window =
		new BWindow(BRect(0, 0, 9, 9), "saver", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	auto* view = new BView(BRect(0, 0, 9, 9), "saver", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(250, 100, 0);
	window->AddChild(view);
	window->SetFullScreen(true);
	window->Show();
	EXPECT_TRUE(XApp::Eventually([&] {
		return app.PixelAt(BPoint(0, 0), daemon) == 0xfa6400u
			&& app.PixelAt(BPoint(199, 99), daemon) == 0xfa6400u;
	}));

	// The daemon resizes its window; the saver's window follows and fills it.
	XResizeWindow(app.x, daemon, 320, 240);
	XSync(app.x, False);
	EXPECT_TRUE(
		XApp::Eventually([&] { return app.PixelAt(BPoint(319, 239), daemon) == 0xfa6400u; }));
	window->Lock();
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 319, 239));
	window->Quit();
}

}  // namespace

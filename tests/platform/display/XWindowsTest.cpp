/*
 * Runs real windows on a private X server and compares what the server shows with what the views
 * should have drawn. The fixture starts one 640x480 XApp for the whole suite, and each test opens
 * its windows on it and quits them at its end, as they share one screen. The path runs both ways:
 * the test changes a window under its lock and polls the screen with XApp::Eventually, or it sends
 * input and resizes with xdotool and polls what came of them. The input notes are written on
 * another thread than the test's, so a mutex guards them.
 */
#include <app/Message.h>
#include <display/DisplayServer.h>
#include <interface/View.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "XApp.h"

#include <X11/extensions/Xfixes.h>

namespace {

// A view in one colour that notes the input it gets.
class InputView : public BView {
public:
	InputView(BRect frame, rgb_color color) : BView(frame, "input", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		SetViewColor(color);
	}

	void MouseDown(BPoint where) override
	{
		// Truncated to whole pixels so that the notes compare as text: a click at screen 130,140
		// in a window at 100,100 reads "down 30,40".
		Note("down " + std::to_string(int(where.x)) + "," + std::to_string(int(where.y)));
	}
	void MouseUp(BPoint where) override { Note("up"); }
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		Note("key " + std::string(bytes, size_t(numBytes)));
	}

	void Note(const std::string& line)
	{
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(line);
	}
	std::vector<std::string> Lines()
	{
		// The caller gets a copy made under the lock, so it can compare it while further input is
		// noted.
		std::lock_guard<std::mutex> lock(mutex);
		return lines;
	}

	std::mutex mutex;
	std::vector<std::string> lines;
};

// A window that notes the modifiers each change of them brings.
class ModifiersWindow : public BWindow {
public:
	ModifiersWindow()
		: BWindow(BRect(100, 100, 299, 199), "modifiers", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		int32 modifiers = 0;
		if (message->what != B_MODIFIERS_CHANGED
			|| message->FindInt32("modifiers", &modifiers) != B_OK) {
			BWindow::MessageReceived(message);
			return;
		}
		std::lock_guard<std::mutex> lock(mutex);
		changes.push_back(uint32(modifiers));
	}
	std::vector<uint32> Changes()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return changes;
	}

	std::mutex mutex;
	std::vector<uint32> changes;
};

class XWindowsTest : public ::testing::Test {
protected:
	static void SetUpTestSuite()
	{
		app = new XApp(640, 480);
		// Without a server Open returns a message instead of starting anything; SetUp then fails
		// each test with it before a null connection is used.
		error = app->Open(DisplayOptions{DisplayOptions::Kind::desktop});
	}
	static void TearDownTestSuite() { delete app; }

	void SetUp() override { ASSERT_TRUE(error.empty()) << error; }

	static BWindow* Open(BRect frame, const char* title, InputView* view)
	{
		auto* window = new BWindow(frame, title, B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
		window->AddChild(view);
		// A view must belong to a window before it can be its focus, and keys go to the focus
		// view.
		view->MakeFocus();
		window->Show();
		return window;
	}

	// The top-level X window of that title (there is no window manager to frame it), or 0.
	static Window Named(const char* title)
	{
		Window root, parent, *children = nullptr;
		unsigned int count = 0;
		Window found = 0;
		if (!XQueryTree(app->x, DefaultRootWindow(app->x), &root, &parent, &children, &count))
			return 0;
		// Looks at the direct children of the root and stops at the first match. Xlib allocates
		// both the list and each name, hence the two XFree calls.
		for (unsigned int i = 0; i < count && found == 0; i++) {
			char* name = nullptr;
			if (XFetchName(app->x, children[i], &name) && name != nullptr) {
				if (std::string(name) == title)
					found = children[i];
				XFree(name);
			}
		}
		XFree(children);
		return found;
	}

	// Whether the cursor the server shows now has any pixel that shows.
	static bool CursorShows()
	{
		XFixesCursorImage* image = XFixesGetCursorImage(app->x);
		if (image == nullptr)
			return false;
		// XFixes gives one ARGB pixel per unsigned long, even where that is 64 bits wide, so the
		// end is counted in longs and the alpha is in bits 24 to 31.
		unsigned long* end = image->pixels + size_t(image->width) * image->height;
		const bool shows =
			std::any_of(image->pixels, end, [](unsigned long pixel) { return (pixel >> 24) != 0; });
		XFree(image);
		return shows;
	}

	static void Quit(BWindow* window)
	{
		// Quit has to be called with the window locked, and it destroys the window with its views:
		// neither pointer may be used afterwards.
		window->Lock();
		window->Quit();
	}

	static XApp* app;
	static std::string error;
};

XApp* XWindowsTest::app = nullptr;
std::string XWindowsTest::error;

TEST_F(XWindowsTest, SeveralWindowsShowTheirPixelsAndFollowUpdates)
{
	auto* redView = new InputView(BRect(0, 0, 99, 79), make_color(200, 30, 60));
	auto* greenView = new InputView(BRect(0, 0, 59, 59), make_color(20, 180, 40));
	BWindow* red = Open(BRect(20, 30, 119, 109), "red", redView);
	BWindow* green = Open(BRect(300, 200, 359, 259), "green", greenView);
	EXPECT_TRUE(XApp::Eventually([] {
		return app->PixelAt(BPoint(20, 30)) == 0xc81e3cu
			&& app->PixelAt(BPoint(119, 109)) == 0xc81e3cu
			&& app->PixelAt(BPoint(330, 230)) == 0x14b428u;
	}));
	// Frames include their last pixel: 20 + 99 = 119 and 30 + 79 = 109 are still red, one further
	// is not.
	EXPECT_NE(app->PixelAt(BPoint(120, 110)), 0xc81e3cu);

	// A small change reaches the screen and leaves the rest as it was.
	red->Lock();
	redView->SetViewColor(0, 0, 250);
	// Only the square at screen 30,40 to 39,49 is drawn again, so 35,45 turns blue, while 40,50,
	// one pixel past its corner, keeps the old red although the view colour has changed.
	redView->Invalidate(BRect(10, 10, 19, 19));
	red->Unlock();
	EXPECT_TRUE(XApp::Eventually([] { return app->PixelAt(BPoint(35, 45)) == 0x0000fau; }));
	EXPECT_EQ(app->PixelAt(BPoint(20, 30)), 0xc81e3cu);
	EXPECT_EQ(app->PixelAt(BPoint(40, 50)), 0xc81e3cu);
	Quit(red);
	Quit(green);
}

// Frames of dots all over a view, each cleared by the next as a saver's are: what the server shows
// is built from the damage of each, and is at every frame the whole picture drawn.
class DotsView : public BView {
public:
	explicit DotsView(BRect frame) : BView(frame, "dots", B_FOLLOW_ALL_SIDES, B_WILL_DRAW)
	{
		// No background is painted before Draw, which blackens the whole view itself.
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	void Draw(BRect) override { DrawFrame(frame, this); }

	// Into `view`'s window, or, without one, into `canvas`.
	static void DrawFrame(int32 frame, BView* view, Canvas* canvas = nullptr)
	{
		const BRect bounds(0, 0, 239, 159);
		auto fill = [&](BRect rect, rgb_color color, bool ellipse) {
			if (view != nullptr) {
				view->SetHighColor(color);
				ellipse ? view->FillEllipse(rect) : view->FillRect(rect);
			} else {
				const uint32 pixel =
					uint32(color.red) << 16 | uint32(color.green) << 8 | uint32(color.blue);
				ellipse ? canvas->FillEllipse(rect, pixel) : canvas->FillRect(rect, pixel);
			}
		};
		fill(bounds, make_color(0, 0, 0), false);
		uint32 seed = uint32(frame) + 1;
		for (int dot = 0; dot < 120; dot++) {
			// Unsigned overflow wraps by definition, so a frame number gives the same dots on the
			// server and in the expected canvas.
			seed = seed * 1103515245u + 12345u;
			// From -5 to 244 on a width of 240, and below from -5 to 164 on a height of 160, so
			// that some dots are cut by the edges.
			const float x = float((seed >> 8) % 250) - 5;
			const float y = float((seed >> 16) % 170) - 5;
			const float size = float(seed % 5);
			fill(BRect(x, y, x + size, y + size),
				make_color(uint8(40 + seed % 200), uint8(seed >> 3), 200, 255), dot % 7 != 0);
		}
	}

	int32 frame = 0;
};

TEST_F(XWindowsTest, ScatteredChangesShowTheWholePictureAtEveryFrame)
{
	auto* view = new DotsView(BRect(0, 0, 239, 159));
	auto* window =
		new BWindow(BRect(30, 40, 269, 199), "dots", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(view);
	window->Show();
	for (int32 frame = 0; frame < 12; frame++) {
		window->Lock();
		// Draw reads the frame number on the window's thread, so it changes under the window's
		// lock.
		view->frame = frame;
		view->Invalidate();
		window->Unlock();
		Canvas expected(240, 160);
		DotsView::DrawFrame(frame, nullptr, &expected);
		auto shown = [&] {
			Canvas grabbed = app->Grab(BRect(30, 40, 269, 199));
			// A failed Grab gives an empty canvas; the width is checked first so that std::equal
			// does not read past its end.
			return grabbed.Width() == 240
				&& std::equal(grabbed.Pixels(), grabbed.Pixels() + 240 * 160, expected.Pixels());
		};
		EXPECT_TRUE(XApp::Eventually(shown)) << "frame " << frame;
	}
	Quit(window);
}

TEST_F(XWindowsTest, ClicksAndKeysFromTheServerReachTheViews)
{
	auto* view = new InputView(BRect(0, 0, 199, 99), make_color(90, 90, 90));
	BWindow* window = Open(BRect(100, 100, 299, 199), "input", view);
	ASSERT_TRUE(XApp::Eventually([] { return app->PixelAt(BPoint(150, 150)) == 0x5a5a5au; }));
	ASSERT_EQ(app->xvfb.Run("xdotool mousemove 130 140 click 1"), 0);
	ASSERT_TRUE(XApp::Eventually([view] { return view->Lines().size() >= 2; }));
	ASSERT_EQ(app->xvfb.Run("xdotool key a Return Left"), 0);
	const std::vector<std::string> expected = {"down 30,40", "up", "key a", "key \n", "key \x1c"};
	EXPECT_TRUE(XApp::Eventually([&] { return view->Lines().size() >= expected.size(); }));
	EXPECT_EQ(view->Lines(), expected);
	Quit(window);
}

TEST_F(XWindowsTest, AWindowResizedOnTheServerDrawsAtItsNewSize)
{
	auto* view = new InputView(BRect(0, 0, 99, 99), make_color(250, 200, 0));
	BWindow* window = Open(BRect(50, 50, 149, 149), "resized", view);
	ASSERT_TRUE(XApp::Eventually([] { return app->PixelAt(BPoint(100, 100)) == 0xfac800u; }));
	ASSERT_EQ(app->xvfb.Run("xdotool search --name '^resized$' windowsize 300 200"), 0);
	// The window keeps its corner at 50,50, so 300x200 pixels end at 349,249; 200,100 lies right
	// of the old edge at 149.
	EXPECT_TRUE(XApp::Eventually([] {
		return app->PixelAt(BPoint(349, 249)) == 0xfac800u
			&& app->PixelAt(BPoint(200, 100)) == 0xfac800u;
	}));
	window->Lock();
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 299, 199));
	EXPECT_EQ(view->Bounds(), BRect(0, 0, 299, 199));
	window->Unlock();
	Quit(window);
}

TEST_F(XWindowsTest, AFullScreenWindowCoversTheScreen)
{
	auto* view = new InputView(BRect(0, 0, 9, 9), make_color(1, 2, 250));
	auto* window =
		new BWindow(BRect(0, 0, 9, 9), "full", B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->AddChild(view);
	window->SetFullScreen(true);
	window->Show();
	EXPECT_TRUE(XApp::Eventually([] {
		return app->PixelAt(BPoint(0, 0)) == 0x0102fau
			&& app->PixelAt(BPoint(639, 479)) == 0x0102fau;
	}));
	window->Lock();
	EXPECT_EQ(window->Frame(), BRect(0, 0, 639, 479));
	window->Unlock();
	// The pointer is hidden over it, and shows again once it is gone.
	ASSERT_EQ(app->xvfb.Run("xdotool mousemove 320 240"), 0);
	EXPECT_TRUE(XApp::Eventually([] { return !CursorShows(); }));
	Quit(window);
	EXPECT_TRUE(XApp::Eventually([] { return CursorShows(); }));
}

// A modifier key alone types nothing, but the window is told what is held after it.
TEST_F(XWindowsTest, AModifierKeyAloneTellsTheWindowWhichModifiersAreHeld)
{
	auto* window = new ModifiersWindow;
	window->AddChild(new InputView(BRect(0, 0, 199, 99), make_color(40, 80, 120)));
	window->Show();
	ASSERT_TRUE(XApp::Eventually([] { return app->PixelAt(BPoint(150, 150)) == 0x285078u; }));
	ASSERT_EQ(app->xvfb.Run("xdotool mousemove 150 150 keydown shift keydown ctrl keyup ctrl "
							"keyup shift"),
		0);
	// The Ctrl key is reported as both of these bits at once, so the four key events give shift,
	// shift with both, shift, and nothing.
	const uint32 shortcut = B_CONTROL_KEY | B_COMMAND_KEY;
	const std::vector<uint32> expected = {B_SHIFT_KEY, B_SHIFT_KEY | shortcut, B_SHIFT_KEY, 0};
	EXPECT_TRUE(XApp::Eventually([&] { return window->Changes().size() >= expected.size(); }));
	EXPECT_EQ(window->Changes(), expected);
	Quit(window);
}

// A window manager holds a window the user may not resize to each size the program gives it.
TEST_F(XWindowsTest, AWindowTheUserMayNotResizeIsHeldToEachSizeTheProgramGives)
{
	auto* window = new BWindow(BRect(50, 50, 149, 99), "fixed", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
	window->AddChild(new InputView(BRect(0, 0, 99, 49), make_color(30, 60, 90)));
	window->Show();
	// X counts pixels while a frame holds its last coordinate: 50 to 149 is 100 wide, and
	// ResizeTo(199, 79) gives 200x80. Equal minimum and maximum hints tell a window manager that
	// the size is fixed. The window is looked up at each call, as it may not be there yet.
	auto heldTo = [](int width, int height) {
		const Window fixed = Named("fixed");
		XSizeHints hints = {};
		long supplied = 0;
		return fixed != 0 && XGetWMNormalHints(app->x, fixed, &hints, &supplied)
			&& (hints.flags & PMinSize) && (hints.flags & PMaxSize) && hints.min_width == width
			&& hints.max_width == width && hints.min_height == height && hints.max_height == height;
	};
	EXPECT_TRUE(XApp::Eventually([&] { return heldTo(100, 50); }));
	window->Lock();
	window->ResizeTo(199, 79);
	window->Unlock();
	EXPECT_TRUE(XApp::Eventually([&] { return heldTo(200, 80); }));
	Quit(window);
}

}  // namespace

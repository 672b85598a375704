// Windows at a device scale on the headless display: the same views in logical units, drawn at
// the finer resolution, and input brought back to logical points.
#include "HeadlessApp.h"

#include <app/Message.h>
#include <interface/Screen.h>
#include <interface/View.h>

#include <algorithm>

namespace {

constexpr rgb_color kGround = make_color(200, 210, 220);
constexpr rgb_color kInk = make_color(20, 30, 140);

// Fills and axis-aligned strokes, which must come out as exact blocks, left of x = 40; curves,
// slants and text, which must not, right of it.
class Shapes : public BView {
public:
	explicit Shapes(BRect frame) : BView(frame, "shapes", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(kGround);
	}

	void Draw(BRect) override
	{
		SetHighColor(kInk);
		FillRect(BRect(2, 2, 9, 5));
		StrokeRect(BRect(2, 8, 20, 20));
		StrokeLine(BPoint(4, 24), BPoint(30, 24));
		StrokeLine(BPoint(34, 2), BPoint(34, 30));
		FillEllipse(BRect(42, 2, 56, 12));
		StrokeRoundRect(BRect(60, 2, 78, 14), 4, 4);
		StrokeLine(BPoint(42, 16), BPoint(70, 30));
		FillTriangle(BPoint(74, 18), BPoint(86, 30), BPoint(62, 30));
		DrawString("Wa", BPoint(44, 44));
	}
};

// Records where the mouse went down, in its own coordinates, and where GetMouse said it was.
class Recorder : public BView {
public:
	explicit Recorder(BRect frame) : BView(frame, "recorder", B_FOLLOW_NONE, 0) {}

	void MouseDown(BPoint where) override
	{
		down = where;
		uint32 buttons;
		GetMouse(&asked, &buttons, false);
	}

	BPoint down{-1, -1};
	BPoint asked{-1, -1};
};

class DeviceScaleTest : public HeadlessApp {
protected:
	void TearDown() override
	{
		BScreen::SetDeviceScale(1);
		HeadlessApp::TearDown();
	}

	// What a window of the shapes presents at `scale`.
	Canvas ShapesAt(int32 scale)
	{
		auto* window = new BWindow(BRect(20, 20, 119, 69), "shapes", B_TITLED_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		window->SetDeviceScale(scale);
		window->AddChild(new Shapes(window->Bounds()));
		Shown(window);
		Canvas pixels = display->Pixels(window);
		Quit(window);
		return pixels;
	}
};

}  // namespace

TEST_F(DeviceScaleTest, FillsAreBlocksWhileCurvesSlantsAndTextAreDrawnFiner)
{
	const Canvas single = ShapesAt(1);
	for (const int32 scale : {2, 3}) {
		const Canvas scaled = ShapesAt(scale);
		ASSERT_EQ(scaled.Width(), 100 * scale);
		ASSERT_EQ(scaled.Height(), 50 * scale);
		int32 mixed = 0;
		for (int32 y = 0; y < 50; y++)
			for (int32 x = 0; x < 100; x++) {
				bool uniform = true;
				for (int32 dy = 0; dy < scale; dy++)
					for (int32 dx = 0; dx < scale; dx++) {
						const uint32 pixel = scaled.PixelAt(x * scale + dx, y * scale + dy);
						uniform = uniform && pixel == single.PixelAt(x, y);
					}
				if (x < 40) {
					ASSERT_TRUE(uniform) << "at (" << x << ", " << y << ") scale " << scale;
				}
				mixed += !uniform;
			}
		EXPECT_GT(mixed, 100) << "scale " << scale;

		// The shapes reach as far as their blocks: the ellipse's extreme rows and columns.
		auto litSpan = [&](int32 row) {
			int32 first = -1, last = -1;
			for (int32 x = 40 * scale; x < 58 * scale; x++)
				if (scaled.PixelAt(x, row) == kInk.Pixel()) {
					first = first < 0 ? x : first;
					last = x;
				}
			return std::pair(first, last);
		};
		EXPECT_EQ(litSpan(7 * scale).first, 42 * scale) << "the ellipse's left edge";
		EXPECT_EQ(litSpan(7 * scale).second, 57 * scale - 1) << "the ellipse's right edge";
		EXPECT_EQ(litSpan(2 * scale - 1).first, -1) << "nothing above the ellipse";
		EXPECT_NE(litSpan(2 * scale).first, -1) << "the ellipse's top row";
	}
}

TEST_F(DeviceScaleTest, FramesBoundsAndInputStayLogical)
{
	BScreen::SetDeviceScale(2);
	EXPECT_EQ(BScreen().Frame(), BRect(0, 0, 399, 299)) << "800x600 pixels, seen at 2";
	auto* window = new BWindow(BRect(100, 100, 199, 179), "input", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* recorder = new Recorder(BRect(10, 20, 89, 79));
	window->AddChild(recorder);
	Shown(window);
	EXPECT_EQ(window->DeviceScale(), 2);
	EXPECT_EQ(window->Frame(), BRect(100, 100, 199, 179));
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 99, 79));
	EXPECT_EQ(display->Pixels(window).Width(), 200);
	EXPECT_EQ(display->Pixels(window).Height(), 160);

	// The device pixel (2 * 135 + 1, 2 * 145 + 1) is in the logical pixel (135, 145) of the
	// screen: (25, 25) of the recorder. So is the last device pixel of the recorder's last
	// logical pixel in the recorder.
	display->Click(BPoint(271, 291));
	display->WaitUntilIdle();
	EXPECT_EQ(recorder->down, BPoint(25, 25));
	EXPECT_EQ(recorder->asked, BPoint(25, 25));
	display->Click(BPoint(2 * (100 + 89) + 1, 2 * (100 + 79) + 1));
	display->WaitUntilIdle();
	EXPECT_EQ(recorder->down, BPoint(79, 59));

	// The window manager's frames are in device pixels, the window's in logical ones.
	display->ResizeWindow(window, 300, 200);
	display->WaitUntilIdle();
	ASSERT_TRUE(window->Lock());
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 149, 99));
	window->MoveTo(50, 60);
	window->Unlock();
	display->WaitUntilIdle();
	EXPECT_EQ(window->Frame(), BRect(50, 60, 199, 159));
	EXPECT_EQ(display->Pixels(window).Width(), 300);
	display->Click(BPoint(2 * (50 + 10 + 5), 2 * (60 + 20 + 7)));
	display->WaitUntilIdle();
	EXPECT_EQ(recorder->down, BPoint(5, 7));

	// Another scale keeps the logical layout and redraws at the new resolution.
	ASSERT_TRUE(window->Lock());
	window->SetDeviceScale(3);
	window->Unlock();
	display->WaitUntilIdle();
	EXPECT_EQ(window->Frame(), BRect(50, 60, 199, 159));
	EXPECT_EQ(display->Pixels(window).Width(), 450);
	display->Click(BPoint(3 * (50 + 10 + 5), 3 * (60 + 20 + 7)));
	display->WaitUntilIdle();
	EXPECT_EQ(recorder->down, BPoint(5, 7));
	Quit(window);
}

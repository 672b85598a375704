#include "HeadlessApp.h"

#include <interface/Canvas.h>
#include <interface/View.h>

namespace {

// Paints its own background and a few shapes that reach past its edges, so what a window
// shows of it depends on the origin and the clip of every view above it.
class Scene : public BView {
public:
	Scene(BRect frame, const char* name, rgb_color background)
		: BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW), background(background)
	{
		SetViewColor(B_TRANSPARENT_COLOR);
	}

	void Draw(BRect) override
	{
		SetLowColor(background);
		FillRect(Bounds(), B_SOLID_LOW);
		SetHighColor(255, 220, 40);
		FillEllipse(BRect(2, 2, 4, 4));
		FillTriangle(BPoint(12, 14), BPoint(15, 8), BPoint(9, 8));
		FillRoundRect(BRect(20, 3, 36, 14), 3, 3);
		StrokeLine(BPoint(0, 0), BPoint(60, 40));
		DrawString("Aa", BPoint(3, 28));
	}

	const rgb_color background;
};

constexpr rgb_color kOuter = make_color(30, 30, 90);
constexpr rgb_color kInner = make_color(90, 30, 30);
constexpr rgb_color kNested = make_color(30, 90, 30);

// The outer view, an inner one inside it, and a third inside that reaching past both.
Scene* NewTree(Scene** inner, Scene** nested)
{
	auto* outer = new Scene(BRect(10, 10, 79, 59), "outer", kOuter);
	*inner = new Scene(BRect(8, 6, 57, 41), "inner", kInner);
	*nested = new Scene(BRect(30, 20, 89, 69), "nested", kNested);
	outer->AddChild(*inner);
	(*inner)->AddChild(*nested);
	return outer;
}

class ViewWindowTest : public HeadlessApp {};

TEST_F(ViewWindowTest, AWindowShowsWhatTheSameViewsDrawOffscreen)
{
	auto* window = new BWindow(BRect(100, 100, 199, 179), "scene", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	Scene *inner, *nested;
	window->AddChild(NewTree(&inner, &nested));
	Shown(window);
	const Canvas shown = display->Pixels(window);
	ASSERT_EQ(shown.Width(), 100);
	ASSERT_EQ(shown.Height(), 80);

	Canvas offscreen(70, 50);
	Scene* outer = NewTree(&inner, &nested);
	outer->SetOffscreenCanvas(&offscreen);
	for (BView* view : {static_cast<BView*>(outer), static_cast<BView*>(inner),
			 static_cast<BView*>(nested)})
		view->Draw(view->Bounds());
	// The nested view's last pixel inside the inner one, and the first one past it.
	EXPECT_EQ(offscreen.PixelAt(57, 41), kNested.Pixel());
	EXPECT_EQ(offscreen.PixelAt(58, 41), kOuter.Pixel());

	for (int32 y = 0; y < 50; y++)
		for (int32 x = 0; x < 70; x++)
			ASSERT_EQ(shown.PixelAt(x + 10, y + 10), offscreen.PixelAt(x, y))
				<< "at (" << x << ", " << y << ") of the outer view";
	delete outer;
	Quit(window);
}

} // namespace

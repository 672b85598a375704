/*
 * Checks how drawing calls on views reach a canvas with no window involved. A root view is given
 * an offscreen canvas and its children draw through it, so the tests probe the offset, the
 * clipping to views and to the canvas's own clip, and the colour that lands. One test compares
 * with a stored picture; the others inspect pixels, the clip or the pen directly. Canvases start
 * out black, which is why a zero pixel stands for untouched.
 */
#include "PictureCheck.h"

#include <graphics/Canvas.h>
#include <interface/View.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr rgb_color kOrange = make_color(250, 140, 20);
constexpr rgb_color kTeal = make_color(20, 160, 150);

BView* NewView(BRect frame, const char* name)
{
	return new BView(frame, name, B_FOLLOW_NONE, B_WILL_DRAW);
}

bool Unchanged(const Canvas& canvas, uint32 background)
{
	return std::all_of(canvas.Pixels(), canvas.Pixels() + size_t(canvas.Width()) * canvas.Height(),
		[background](uint32 pixel) { return pixel == background; });
}

// A window-less tree: the root draws on the canvas, its children through it, each clipped to
// itself and to every view above it.
TEST(ViewDrawing, NestedViewsDrawThroughTheirParentsClippedToEach)
{
	Canvas canvas(40, 30);
	// The frame's position in its parent must not shift the drawing: the root's (0, 0) is the
	// canvas's (0, 0).
	BView root(BRect(100, 200, 139, 229), "root", B_FOLLOW_NONE, B_WILL_DRAW);
	root.SetOffscreenCanvas(&canvas);
	BView* child = NewView(BRect(10, 5, 29, 19), "child");
	// Its origin falls at canvas (15, 10), and the child's last column 29 and row 19 cut it to 15
	// x 10 visible pixels.
	BView* grandchild = NewView(BRect(5, 5, 40, 40), "grandchild");  // reaches past the child
	root.AddChild(child);
	child->AddChild(grandchild);

	root.SetHighColor(make_color(40, 40, 40));
	root.FillRect(BRect(-50, -50, 500, 500));  // the root's own bounds and the canvas bound it
	child->SetHighColor(kOrange);
	child->FillRect(child->Bounds());
	grandchild->SetHighColor(kTeal);
	grandchild->FillRect(grandchild->Bounds());
	grandchild->SetHighColor(make_color(255, 255, 255));
	grandchild->FillEllipse(BRect(0, 0, 2, 2));  // the child's (5, 5): canvas (15, 10)
	grandchild->FillTriangle(BPoint(-3, 8), BPoint(8, 2),
		BPoint(8, 8));  // cut by its own left edge
	child->SetHighColor(make_color(255, 255, 255));
	// The child is 15 rows high, so of rows 11 to 18 only 11 to 14 remain, canvas rows 16 to 19.
	child->FillRoundRect(BRect(-4, 11, 6, 18), 3, 3);  // cut by the child's left and bottom edges
	EXPECT_TRUE(MatchesPicture(canvas, "nested_views"));
}

TEST(ViewDrawing, PatternsPickTheColourAndAlphaIsIgnored)
{
	struct Case {
		const char* what;
		rgb_color high;
		rgb_color low;
		pattern p;
		uint32 drawn;
	};
	// The last two cases carry alpha 0 and 128, yet the full colour must land: (90, 80, 70) gives
	// 0x5a5046 with no blending into the black canvas.
	const Case cases[] = {
		{"high", make_color(1, 2, 3), make_color(200, 100, 50), B_SOLID_HIGH, 0x010203},
		{"low", make_color(1, 2, 3), make_color(200, 100, 50), B_SOLID_LOW, 0xc86432},
		{"transparent high", make_color(9, 8, 7, 0), make_color(0, 0, 0), B_SOLID_HIGH, 0x090807},
		{"half-transparent low", make_color(0, 0, 0), make_color(90, 80, 70, 128), B_SOLID_LOW,
			0x5a5046},
	};
	struct Operation {
		const char* name;
		std::function<void(BView&, pattern)> draw;
		BPoint probe;  // a pixel the operation certainly sets
	};
	// Fills are probed in the middle, but an outline may leave its middle empty, so the probes for
	// strokes sit on an edge: (2, 1) is the top of the ellipse and (2, 3) lies on the triangle's
	// base.
	const Operation operations[] = {
		{"FillRect", [](BView& v, pattern p) { v.FillRect(BRect(1, 1, 3, 3), p); }, {2, 2}},
		{"FillEllipse", [](BView& v, pattern p) { v.FillEllipse(BRect(1, 1, 3, 3), p); }, {2, 2}},
		{"FillTriangle",
			[](BView& v, pattern p) {
				v.FillTriangle(BPoint(2, 1), BPoint(3, 3), BPoint(1, 3), p);
			},
			{2, 2}},
		{"FillRoundRect", [](BView& v, pattern p) { v.FillRoundRect(BRect(1, 1, 3, 3), 1, 1, p); },
			{2, 2}},
		{"StrokeRect", [](BView& v, pattern p) { v.StrokeRect(BRect(2, 0, 4, 2), p); }, {2, 2}},
		{"StrokeEllipse", [](BView& v, pattern p) { v.StrokeEllipse(BRect(1, 1, 3, 3), p); },
			{2, 1}},
		{"StrokeRoundRect",
			[](BView& v, pattern p) { v.StrokeRoundRect(BRect(1, 1, 3, 3), 1, 1, p); }, {2, 1}},
		{"StrokeTriangle",
			[](BView& v, pattern p) {
				v.StrokeTriangle(BPoint(2, 1), BPoint(3, 3), BPoint(1, 3), p);
			},
			{2, 3}},
		{"StrokeLine", [](BView& v, pattern p) { v.StrokeLine(BPoint(0, 2), BPoint(4, 2), p); },
			{2, 2}},
	};
	for (const Case& c : cases)
		for (const Operation& operation : operations) {
			// A fresh canvas for each of the 36 pairs keeps a pixel set by an earlier shape from
			// satisfying the probe.
			Canvas canvas(5, 5);
			BView view(BRect(0, 0, 4, 4), "view", B_FOLLOW_NONE, B_WILL_DRAW);
			view.SetOffscreenCanvas(&canvas);
			view.SetHighColor(c.high);
			view.SetLowColor(c.low);
			operation.draw(view, c.p);
			EXPECT_EQ(canvas.PixelAt(int32(operation.probe.x), int32(operation.probe.y)), c.drawn)
				<< operation.name << " with " << c.what;
		}
}

TEST(ViewDrawing, ViewsWithoutACanvasDrawNothing)
{
	BView lone(BRect(0, 0, 9, 9), "lone", B_FOLLOW_NONE, B_WILL_DRAW);
	BView* child = NewView(BRect(2, 2, 5, 5), "child");
	lone.AddChild(child);
	// Covers both a view at the top of its tree and one that could only get a canvas through its
	// parent.
	for (BView* view : {&lone, child}) {
		view->FillRect(view->Bounds());
		view->FillEllipse(view->Bounds());
		view->FillTriangle(BPoint(0, 0), BPoint(5, 0), BPoint(0, 5));
		view->FillRoundRect(view->Bounds(), 2, 2);
		view->StrokeRect(view->Bounds());
		view->StrokeEllipse(view->Bounds());
		view->StrokeRoundRect(view->Bounds(), 2, 2);
		view->StrokeTriangle(BPoint(0, 0), BPoint(5, 0), BPoint(0, 5));
		view->StrokeLine(BPoint(0, 0), BPoint(5, 5));
		view->DrawString("nothing", BPoint(0, 8));
	}
	// The pen still moves past the text, as it would on a canvas.
	EXPECT_EQ(child->PenLocation(), BPoint(child->StringWidth("nothing"), 8));
}

TEST(ViewDrawing, AnOffscreenCanvasStartsAtTheViewsOwnTopLeft)
{
	Canvas canvas(6, 6);
	// Drawn where the saver draws: far from the canvas origin in its parent's coordinates.
	BView view(BRect(300, 400, 305, 405), "saver", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetHighColor(kOrange);
	// Opposite corners show the offset and the extent together. In the parent's coordinates the
	// first pixel would be (300, 400), far off this canvas.
	view.FillRect(BRect(0, 0, 0, 0));
	view.FillRect(BRect(5, 5, 5, 5));
	EXPECT_EQ(canvas.PixelAt(0, 0), kOrange.Pixel());
	EXPECT_EQ(canvas.PixelAt(5, 5), kOrange.Pixel());
	EXPECT_EQ(canvas.PixelAt(1, 1), 0u);

	// Once detached, the view must not draw on its former canvas, so the pixel left black above
	// stays black.
	view.SetOffscreenCanvas(nullptr);
	view.FillRect(view.Bounds());
	EXPECT_EQ(canvas.PixelAt(1, 1), 0u);
}

TEST(ViewDrawing, TheCanvasClipIsHonouredAndRestored)
{
	// The window narrows the clip to the area it updates; views draw only there.
	Canvas canvas(10, 10);
	// The edges are inclusive, so exactly 5 x 5 pixels may change.
	const IntRect update{2, 3, 6, 7};
	canvas.SetClip(update);
	BView view(BRect(0, 0, 9, 9), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetHighColor(kTeal);
	view.FillRect(view.Bounds());
	// Text is drawn as well as a fill, so glyph blending has to keep to the same clip.
	view.DrawString("W", BPoint(0, 9));
	EXPECT_EQ(canvas.Clip(), update);
	for (int32 y = 0; y < 10; y++)
		for (int32 x = 0; x < 10; x++) {
			const bool inside = x >= 2 && x <= 6 && y >= 3 && y <= 7;
			EXPECT_EQ(canvas.PixelAt(x, y) != 0, inside) << "at (" << x << ", " << y << ")";
		}
}

// A scope finds the target once; what is drawn meanwhile is what single calls draw, clipped to
// the view and to the window's update area, and the canvas gets its clip back at the end.
TEST(ViewDrawing, AScopeDrawsWhatSingleCallsDrawAndGivesTheClipBack)
{
	auto draw = [](bool scoped) {
		auto canvas = std::make_unique<Canvas>(40, 30);
		const IntRect update{1, 2, 36, 27};
		canvas->SetClip(update);
		BView root(BRect(100, 200, 139, 229), "root", B_FOLLOW_NONE, B_WILL_DRAW);
		root.SetOffscreenCanvas(canvas.get());
		BView* child = NewView(BRect(10, 5, 29, 19), "child");
		root.AddChild(child);
		{
			// The optionals let one body run with and without scopes. The second scope nests
			// inside the first on the same view and, declared later, closes first, so the clips
			// are given back in reverse order.
			std::optional<BView::DrawingScope> scope, inner;
			if (scoped) {
				scope.emplace(child);
				inner.emplace(child);
			}
			child->SetHighColor(kOrange);
			// Reaches past three of the child's edges; what remains is columns 10 to 29 and rows 5
			// to 8 of the canvas.
			child->FillRect(BRect(-5, -5, 50, 3));
			child->SetHighColor(kTeal);
			for (float x = -3; x < 24; x += 3)
				child->FillEllipse(BRect(x, 6, x + 2, 8));
			child->FillTriangle(BPoint(0, 16), BPoint(30, 10), BPoint(5, 30));
			child->DrawString("W", BPoint(2, 14));
			// A view other than the scope's own draws here, on rows below the child, and the check
			// that follows shows that the scope still holds afterwards.
			root.FillRect(BRect(0, 25, 39, 29));
			// An open scope keeps the canvas clipped to the child, which is smaller than the
			// update area. Without one, each call has already put the update area back.
			EXPECT_EQ(canvas->Clip() == update, !scoped);
		}
		EXPECT_EQ(canvas->Clip(), update);
		return canvas;
	};
	const std::unique_ptr<Canvas> single = draw(false);
	const std::unique_ptr<Canvas> scoped = draw(true);
	EXPECT_TRUE(std::equal(single->Pixels(), single->Pixels() + 40 * 30, scoped->Pixels()));
	// Two blank canvases would also be equal, so this makes sure something was drawn.
	EXPECT_FALSE(Unchanged(*scoped, 0));
}

TEST(ViewDrawing, FarCoordinatesOfWrappedParticlesAreClippedAway)
{
	Canvas canvas(8, 8);
	BView view(BRect(0, 0, 7, 7), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetHighColor(kOrange);
	// Converting floats like these to int32 is undefined in C++, so they must be clipped or
	// rejected while still floats. The first two both round to 4294967296, where adding 2 changes
	// nothing.
	const float far[] = {4294967295.0f, 4294967294.0f, -1e30f, 1e30f, NAN, INFINITY, -INFINITY};
	for (float f : far) {
		// Here and in the next call only one axis is far away, so the other alone would pass for
		// visible.
		view.FillEllipse(BRect(f, 3, f + 2, 5));
		view.FillEllipse(BRect(3, f, 5, f + 2));
		view.FillTriangle(BPoint(f, f + 3), BPoint(f + 3, f - 3), BPoint(f - 3, f - 3));
		view.FillRoundRect(BRect(f, f, f + 46, f + 31), 3, 3);
	}
	EXPECT_TRUE(Unchanged(canvas, 0));
}

TEST(ViewDrawing, TextDrawsInTheHighColourAndMovesThePen)
{
	Canvas canvas(200, 40);
	BView view(BRect(0, 0, 199, 39), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	view.SetHighColor(make_color(255, 0, 0));
	view.MovePenTo(BPoint(4, 20));
	// Without a location the text starts at the pen, so the next string continues where this one
	// ends.
	view.DrawString("Gravity");
	const float first = view.StringWidth("Gravity");
	EXPECT_EQ(view.PenLocation(), BPoint(4 + first, 20));
	view.DrawString(" 2.0");
	EXPECT_EQ(view.PenLocation(), BPoint(4 + first + view.StringWidth(" 2.0"), 20));

	int32 lit = 0;
	for (int32 i = 0; i < 200 * 40; i++) {
		const uint32 pixel = canvas.Pixels()[i];
		lit += pixel != 0;
		// The colour is pure red on black, so blended edges may vary in red but green and blue
		// must stay zero.
		EXPECT_EQ(pixel & 0x00ffff, 0u) << "text blends only the high colour";
	}
	EXPECT_GT(lit, 40);

	BFont bold(*be_bold_font);
	bold.SetSize(20);
	view.SetFont(&bold);
	BFont got;
	view.GetFont(&got);
	EXPECT_EQ(got, bold);
	// Changing the size must keep the rest of the font, so the view stays bold.
	view.SetFontSize(10);
	view.GetFont(&got);
	EXPECT_TRUE(got.IsBold());
	EXPECT_EQ(got.Size(), 10);
	font_height height;
	view.GetFontHeight(&height);
	EXPECT_GT(height.ascent, 5);
	// The text is now bold, which may widen it, but at size 10; the factor 1.2 leaves room for the
	// weight.
	EXPECT_LT(view.StringWidth("Gravity"), first * 1.2f);
}

}  // namespace

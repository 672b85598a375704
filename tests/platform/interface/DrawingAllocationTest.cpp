/*
 * Draws one frame twice on an offscreen canvas and counts allocations around the second. The first
 * round may allocate, since it fills the glyph cache; the second repeats the same strings and
 * shapes, so a buffer created per call shows up in the counter.
 */
#include <graphics/Canvas.h>
#include <interface/View.h>

#include <gtest/gtest.h>

#include "CountedAllocations.h"

namespace {

// Frames are drawn many times a second: once the glyphs are cached, nothing may allocate.
TEST(DrawingAllocation, NothingAllocatesOnceTheGlyphsAreCached)
{
	Canvas canvas(64, 48);
	BView root(BRect(0, 0, 63, 47), "root", B_FOLLOW_NONE, B_WILL_DRAW);
	root.SetOffscreenCanvas(&canvas);
	BView* child = new BView(BRect(8, 8, 40, 30), "child", B_FOLLOW_NONE, B_WILL_DRAW);
	root.AddChild(child);
	auto draw = [&] {
		for (BView* view : {&root, child}) {
			view->SetHighColor(make_color(200, 100, 50));
			view->SetLowColor(make_color(0, 0, 0));
			view->FillRect(view->Bounds(), B_SOLID_LOW);
			view->FillEllipse(BRect(4, 4, 6, 6));
			// As floats both far edges round to 4294967296, so this ellipse lies far off the
			// 64-pixel-wide canvas.
			view->FillEllipse(BRect(4294967295.0f, 4, 4294967297.0f, 6));
			view->FillTriangle(BPoint(10, 13), BPoint(13, 7), BPoint(7, 7));
			view->FillRoundRect(BRect(2, 2, 20, 12), 3, 3);
			view->StrokeRect(BRect(1, 1, 30, 20));
			view->StrokeEllipse(BRect(3, 3, 25, 18));
			view->StrokeRoundRect(BRect(2, 2, 20, 12), 3, 3);
			view->StrokeTriangle(BPoint(0, 0), BPoint(20, 5), BPoint(5, 20));
			view->StrokeLine(BPoint(0, 0), BPoint(30, 20));
			view->DrawString("Fireworks 1.0", BPoint(2, 20));
			font_height height;
			view->GetFontHeight(&height);
			view->StringWidth("Fireworks 1.0");
		}
		// The scope stays open to the end of the lambda, so opening and closing it are counted
		// too.
		BView::DrawingScope scope(child);
		child->FillEllipse(BRect(4, 4, 6, 6));
		const uint8 mask[4] = {0, 80, 160, 255};
		canvas.BlendMask(3, 3, mask, 2, 2, 2, 0xffffff);
		canvas.TakeDirty();
	};
	draw();
	const long before = Allocations();
	draw();
	EXPECT_EQ(Allocations() - before, 0);
}

}  // namespace

/*
 * Lets a view draw into an in-memory canvas and reads the pixels back as sets of coordinates.
 * BRect edges are inclusive, hence the width and height less 1: 12 pixels span 0 to 11.
 */
#include "TestCanvas.h"

TestCanvas::TestCanvas(int32 width, int32 height)
	: canvas(width, height),
	  view(BRect(0, 0, float(width - 1), float(height - 1)), "canvas", B_FOLLOW_NONE, B_WILL_DRAW)
{
	view.SetOffscreenCanvas(&canvas);
}

std::set<std::pair<int32, int32>> TestCanvas::Lit() const
{
	std::set<std::pair<int32, int32>> lit;
	for (int32 y = 0; y < canvas.Height(); y++) {
		for (int32 x = 0; x < canvas.Width(); x++) {
			if (canvas.PixelAt(x, y) != 0)
				lit.insert({x, y});
		}
	}
	return lit;
}

// Picks from the lit pixels, so a colour whose pixel value is 0 finds nothing.
std::set<std::pair<int32, int32>> TestCanvas::LitIn(rgb_color color) const
{
	std::set<std::pair<int32, int32>> lit;
	for (auto [x, y] : Lit()) {
		if (canvas.PixelAt(x, y) == color.Pixel())
			lit.insert({x, y});
	}
	return lit;
}

void TestCanvas::Clear()
{
	canvas.FillRect(BRect(0, 0, float(canvas.Width() - 1), float(canvas.Height() - 1)), 0);
}

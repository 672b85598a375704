#pragma once

#include <graphics/Canvas.h>
#include <interface/View.h>

#include <set>
#include <utility>

// A black headless canvas with a view drawing on it, for checking what a firework shows.
class TestCanvas {
public:
	TestCanvas(int32 width, int32 height);

	BView* View() { return &view; }
	const Canvas& Pixels() const { return canvas; }
	uint32 At(int32 x, int32 y) const { return canvas.PixelAt(x, y); }
	// The pixels that are not black.
	std::set<std::pair<int32, int32>> Lit() const;
	// The lit pixels of exactly this colour.
	std::set<std::pair<int32, int32>> LitIn(rgb_color color) const;
	void Clear();

private:
	Canvas canvas;
	BView view;
};

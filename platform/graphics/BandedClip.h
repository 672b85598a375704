#pragma once

#include <graphics/Damage.h>
#include <graphics/IntRect.h>
#include <support/SupportDefs.h>

#include <vector>

// Damage in the form an X server keeps a clip in: bands of rows from top to bottom, each a row of
// rectangles from left to right that neither overlap nor touch, so that the server takes it as
// it comes instead of sorting it into bands itself. The area is cut into bands kRows tall and 64
// columns across, and the clip is every cell that damage touches, neighbours in a band joined:
// the server's cost lies in its boxes and their rows, hardly in their pixels, and rectangles of
// every height and place would cut its region into as many boxes as they have edges. Allocates
// only to grow past what it held before.
class BandedClip {
public:
	static constexpr int32 kRows = 16;

	// Covers every pixel of `damage` inside `area`, and the rest of the cells they lie in, in
	// bands from `area.top` and columns from `area.left`.
	void Make(const Damage& damage, const IntRect& area);
	const std::vector<IntRect>& Rects() const { return rects; }
	IntRect Bounds() const { return bounds; }

private:
	std::vector<uint64> columns;  // of each band, kept from push to push
	std::vector<IntRect> rects;
	IntRect bounds;
};

#pragma once

#include <graphics/Damage.h>
#include <graphics/IntRect.h>
#include <support/SupportDefs.h>

#include <vector>

// Damage in the form an X server keeps a clip in: bands of rows from top to bottom, each a row of
// rectangles from left to right that neither overlap nor touch, so that the server takes it as
// it comes instead of sorting it into bands itself. Every band is kRows rows tall and each of its
// rectangles spans them all: the server's cost lies in its boxes and their rows, hardly in their
// pixels, and rectangles of every height would cut its region into as many bands as they have
// edges. Allocates only to grow past what it held before.
class BandedClip {
public:
	static constexpr int32 kRows = 16;

	// Covers every pixel of `damage` inside `area`, and a few around them there, in bands from
	// `area.top`.
	void Make(const Damage& damage, const IntRect& area);
	const std::vector<IntRect>& Rects() const { return rects; }
	IntRect Bounds() const { return bounds; }

private:
	struct Span {
		int32 left;
		int32 right;
	};

	// Make's, kept from push to push.
	std::vector<uint32> starts;
	std::vector<IntRect> parts;
	std::vector<IntRect> byLeft;
	std::vector<Span> spans;
	std::vector<IntRect> rects;
	IntRect bounds;
};

#pragma once

#include <graphics/IntRect.h>
#include <support/SupportDefs.h>

#include <cstddef>
#include <vector>

// The parts of a picture written since some moment, as rectangles at the size of what was drawn
// (a particle's few pixels, not a tile), so that a presenter pushes little more than what
// changed. Holds up to kCapacity rectangles and allocates only when made (memory that stays
// untouched until used); past that it holds their bounds alone.
class Damage {
public:
	static constexpr size_t kCapacity = 32768;
	// The side of the cells Simplify covers, in pixels: a rectangle costs the X server calls of
	// its own, dearer than copying a cell's few pixels that did not change.
	static constexpr int32 kCellSide = 8;

	Damage();
	Damage(const Damage& other);
	Damage& operator=(const Damage& other);
	Damage(Damage&& other) = default;
	Damage& operator=(Damage&& other) = default;

	// Inline: the canvas adds each particle it draws.
	void Add(const IntRect& area)
	{
		if (area.IsEmpty())
			return;
		bounds = bounds.Union(area);
		if (boxes.size() < kCapacity)
			boxes.push_back(area);
		else
			HoldBounds();
	}
	void Add(const Damage& other);
	// Adds the rectangles `other` gained since its last Seal.
	void AddNew(const Damage& other);
	// Rectangles added from now on are told apart from those held so far, for AddNew and
	// NewBounds; until the next Clear, Swap or Simplify.
	void Seal() { sealed = boxes.size(); }
	// The bounds of the rectangles added since the last Seal.
	IntRect NewBounds() const;
	void Clear();
	// Trades rectangles with `other`, each keeping what it has for Simplify.
	void Swap(Damage& other);
	bool IsEmpty() const { return boxes.empty(); }
	IntRect Bounds() const { return bounds; }
	// Makes the rectangles cover the cells of kCellSide pixels a side, on a grid from (0, 0),
	// that they touch, cut to their bounds, in bands: rectangles that do not overlap, top to bottom and left to right,
	// those on a row all with its band's top and bottom. That is the order the X server keeps a
	// region in, which takes such a clip as it is, and a pixel covered twice is pushed once.
	void Simplify();
	size_t Count() const { return boxes.size(); }
	// The pixels of every rectangle, those covered twice counted twice.
	int64 Area() const;

	const IntRect* begin() const { return boxes.data(); }
	const IntRect* end() const { return boxes.data() + boxes.size(); }

private:
	// Past the capacity.
	void HoldBounds();

	// The words of the bitmap of cells at most, 8192 pixels a side in cells of 8: beyond, the
	// cells grow.
	static constexpr size_t kMostWords = 16384;

	std::vector<IntRect> boxes;
	IntRect bounds;
	size_t sealed = 0;  // the boxes before this one are sealed
	// Simplify's bitmap of the cells touched, row by row, kept from frame to frame.
	std::vector<uint64> cells;
};

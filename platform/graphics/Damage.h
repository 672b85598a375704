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
	// What a rectangle costs the X server, in pixels pushed: it copies each one with calls of its
	// own, which cost it more than copying another 64 pixels on each row does. Dearer, it buys
	// little: at 16, a frame of 100 fireworks pushes 2.3 times what changed, not 1.7, in a tenth
	// fewer rectangles.
	static constexpr int64 kRectangleCost = 8;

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
	// Makes the rectangles cover their pixels in bands: rectangles that do not overlap, top to
	// bottom and left to right, those on a row all with its band's top and bottom, joined where
	// they touch or where the few pixels between them cost less than a rectangle. That is the
	// order the X server keeps a region in, which takes such a clip as it is, and a pixel covered
	// twice is pushed once.
	void Simplify();
	size_t Count() const { return boxes.size(); }
	// The pixels of every rectangle, those covered twice counted twice.
	int64 Area() const;

	const IntRect* begin() const { return boxes.data(); }
	const IntRect* end() const { return boxes.data() + boxes.size(); }

private:
	// Past the capacity.
	void HoldBounds();
	void SortByTopThenLeft();
	template <typename Key> void CountInto(size_t keys, Key key);
	// Of rectangles sorted by their tops, then their lefts.
	void CutIntoBands();

	static constexpr size_t kMostCountedKeys = 8192;

	std::vector<IntRect> boxes;
	IntRect bounds;
	size_t sealed = 0;  // the boxes before this one are sealed
	// Simplify's, kept from frame to frame.
	std::vector<IntRect> sorted;
	std::vector<uint32> starts;
	// The boxes across a band, by their left edges, and those of them that go on below it.
	std::vector<IntRect> across;
	std::vector<IntRect> staying;
};

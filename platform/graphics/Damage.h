#pragma once

#include <graphics/IntRect.h>
#include <support/SupportDefs.h>

#include <cstddef>
#include <iterator>
#include <vector>

// The parts of a picture written since some moment, as rectangles at the size of what was drawn
// (a particle's few pixels, not a tile), so that a presenter pushes little more than what
// changed. Holds up to kCapacity rectangles and allocates only when made (memory that stays
// untouched until used); past that it holds their bounds alone.
class Damage {
	struct Box {
		IntRect rect;
		int64 covered = 0;  // the pixels of the rectangles joined into it
	};

public:
	static constexpr size_t kCapacity = 32768;

	Damage();
	Damage(const Damage& other);
	Damage& operator=(const Damage& other);
	Damage(Damage&& other) = default;
	Damage& operator=(Damage&& other) = default;

	void Add(const IntRect& area);
	void Add(const Damage& other);
	// Adds, unjoined, the rectangles `other` gained since its last Seal: Simplify bands them.
	void AddNew(const Damage& other);
	// Rectangles added from now on are never joined into those held so far, so that AddNew can
	// tell them apart; until the next Clear, Swap or Simplify.
	void Seal() { sealed = boxes.size(); }
	// The bounds of the rectangles added since the last Seal.
	IntRect NewBounds() const;
	void Clear();
	// Trades rectangles with `other`, each keeping what it has for Simplify.
	void Swap(Damage& other);
	bool IsEmpty() const { return boxes.empty(); }
	IntRect Bounds() const { return bounds; }
	// Makes the rectangles cover the same pixels in bands: rectangles that do not overlap, top to
	// bottom and left to right, those on a row all with its band's top and bottom, joined where
	// they touch. That is the order the X server keeps a region in, which takes such a clip as it
	// is, and a pixel covered twice is pushed once.
	void Simplify();
	size_t Count() const { return boxes.size(); }
	// The pixels of every rectangle, those covered twice counted twice.
	int64 Area() const;

	class Iterator {
	public:
		using iterator_category = std::forward_iterator_tag;
		using value_type = IntRect;
		using difference_type = std::ptrdiff_t;
		using pointer = const IntRect*;
		using reference = const IntRect&;

		Iterator() = default;
		explicit Iterator(const Box* at) : at(at) {}
		const IntRect& operator*() const { return at->rect; }
		const IntRect* operator->() const { return &at->rect; }
		Iterator& operator++()
		{
			at++;
			return *this;
		}
		Iterator operator++(int)
		{
			Iterator before = *this;
			at++;
			return before;
		}
		bool operator==(const Iterator& other) const = default;

	private:
		const Box* at = nullptr;
	};
	Iterator begin() const { return Iterator(boxes.data()); }
	Iterator end() const { return Iterator(boxes.data() + boxes.size()); }

private:
	// Whether one box over both is worth its waste.
	static bool WorthJoining(const Box& a, const Box& b);
	void SortByTop();
	// Of boxes sorted by their tops.
	void CutIntoBands();

	static constexpr size_t kMostSortedRows = 8192;

	std::vector<Box> boxes;
	IntRect bounds;
	size_t sealed = 0;  // the boxes before this one are sealed
	// Simplify's, kept from frame to frame.
	std::vector<Box> sorted;
	std::vector<uint32> starts;
	// The boxes across a band, by their left edges, and those of them that go on below it.
	std::vector<IntRect> across;
	std::vector<IntRect> staying;
};

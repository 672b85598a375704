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
	void Clear();
	// Trades rectangles with `other`, each keeping what it has for Simplify.
	void Swap(Damage& other);
	bool IsEmpty() const { return boxes.empty(); }
	IntRect Bounds() const { return bounds; }
	// Joins rectangles that lie close together into boxes that cover them with little waste
	// (a box is at most about twice the pixels of the rectangles in it), top to bottom.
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
	// Joins each box, in order of their tops, to one of those just before it that it is worth
	// joining.
	void JoinNeighbours();

	static constexpr size_t kMostSortedRows = 8192;

	std::vector<Box> boxes;
	IntRect bounds;
	// Simplify's, kept from frame to frame.
	std::vector<Box> sorted;
	std::vector<uint32> starts;
};

/*
 * Turns a list of damage rectangles into a bounded one that still covers each damaged pixel inside
 * `whole`. The first pass copies the clipped rectangles and stops as soon as there is one too
 * many; the second then starts over from the input and gathers bounds per grid cell.
 */
#include <display/wayland/DamageRequests.h>

#include <algorithm>
#include <cmath>

void DamageRequests(const IntRect* first, const IntRect* last, const IntRect& whole, size_t most,
	std::vector<IntRect>* requests)
{
	requests->clear();
	for (const IntRect* rect = first; rect != last && requests->size() <= most; rect++) {
		const IntRect inside = rect->Intersect(whole);
		if (!inside.IsEmpty())
			requests->push_back(inside);
	}
	if (requests->size() <= most)
		return;
	// Scattered particles stay apart in cells of their own, and a cell costs one request however
	// many of them it holds.
	const int32 side = std::max(int32(std::sqrt(double(most))), 1);
	// Rounded up so that no index reaches `side`: with 64 requests the side is 8, 1920 pixels make
	// cells of 240, and the last pixel, 1919, falls in column 7.
	const int32 cellWidth = (whole.Width() + side - 1) / side;
	const int32 cellHeight = (whole.Height() + side - 1) / side;
	requests->assign(size_t(side) * size_t(side), IntRect());
	for (const IntRect* rect = first; rect != last; rect++) {
		const IntRect inside = rect->Intersect(whole);
		if (inside.IsEmpty())
			continue;
		const int32 column0 = (inside.left - whole.left) / cellWidth;
		const int32 column1 = (inside.right - whole.left) / cellWidth;
		const int32 row0 = (inside.top - whole.top) / cellHeight;
		const int32 row1 = (inside.bottom - whole.top) / cellHeight;
		for (int32 row = row0; row <= row1; row++) {
			for (int32 column = column0; column <= column1; column++) {
				// Cutting at the cell's edges keeps the bounds of neighbouring cells from
				// overlapping.
				const IntRect cell{whole.left + column * cellWidth, whole.top + row * cellHeight,
					whole.left + (column + 1) * cellWidth - 1,
					whole.top + (row + 1) * cellHeight - 1};
				IntRect& bounds = (*requests)[size_t(row) * size_t(side) + size_t(column)];
				bounds = bounds.Union(inside.Intersect(cell));
			}
		}
	}
	std::erase_if(*requests, [](const IntRect& rect) { return rect.IsEmpty(); });
}

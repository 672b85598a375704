/*
 * Marks the damage as set bits, one 64-bit word for each band, then turns each run of bits back
 * into a rectangle, so overlapping damage merges without sorting.
 */
#include <graphics/BandedClip.h>

#include <algorithm>
#include <bit>

void BandedClip::Make(const Damage& damage, const IntRect& area)
{
	rects.clear();
	bounds = IntRect();
	const IntRect within = damage.Bounds().Intersect(area);
	if (within.IsEmpty())
		return;
	// Each band is a word of 64 columns of the area, as few pixels wide as that allows.
	int32 shift = 0;
	// The last column needs a bit below 64: for 1920 pixels the shift stops at 5, as 1919 >> 5 is
	// 59.
	while ((int64(area.right) - int64(area.left)) >> shift >= 64)
		shift++;
	// Down to the area's band grid: row 37 of an area from 0 gives 32.
	const int32 firstTop = within.top - (within.top - area.top) % kRows;
	auto bandOf = [firstTop](int32 y) { return size_t(uint32(y - firstTop) / uint32(kRows)); };
	columns.assign(bandOf(within.bottom) + 1, 0);
	for (const IntRect& rect : damage) {
		const IntRect part = rect.Intersect(within);
		if (part.IsEmpty())
			continue;
		const uint32 first = uint32(part.left - area.left) >> shift;
		const uint32 last = uint32(part.right - area.left) >> shift;
		// Bits first to last, both included: 2 and 4 give binary 11100.
		const uint64 covered = (~uint64(0) >> (63 - last)) & (~uint64(0) << first);
		for (size_t at = bandOf(part.top); at <= bandOf(part.bottom); at++)
			columns[at] |= covered;
	}
	for (size_t at = 0; at < columns.size(); at++) {
		const int32 top = firstTop + int32(at) * kRows;
		const int32 bottom = std::min(top + kRows - 1, area.bottom);
		for (uint64 left = columns[at]; left != 0;) {
			const int first = std::countr_zero(left);
			const int end = first + std::countr_one(left >> first);
			rects.push_back(IntRect{area.left + (first << shift), top,
				std::min(area.left + (end << shift) - 1, area.right), bottom});
			bounds = bounds.Union(rects.back());
			// Shifting a 64-bit word by 64 is undefined, so a run through the top bit ends the
			// band here.
			left = end == 64 ? 0 : left & (~uint64(0) << end);
		}
	}
}

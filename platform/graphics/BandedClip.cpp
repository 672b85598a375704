#include <graphics/BandedClip.h>

#include <algorithm>

namespace {

// Spans closer than this are one rectangle: its few more pixels cost the server less than a box.
constexpr int32 kJoinedGap = 32;

}  // namespace

void BandedClip::Make(const Damage& damage, const IntRect& area)
{
	rects.clear();
	bounds = IntRect();
	const IntRect within = damage.Bounds().Intersect(area);
	if (within.IsEmpty())
		return;
	// Counted by their left edges, then into bands in that order, so that each band's spans come
	// from the left: two passes over the rectangles, whatever their number and order.
	const size_t columns = size_t(within.right - within.left) + 1;
	starts.assign(columns + 1, 0);
	parts.clear();
	for (const IntRect& rect : damage) {
		const IntRect part = rect.Intersect(within);
		if (part.IsEmpty())
			continue;
		parts.push_back(part);
		starts[size_t(part.left - within.left) + 1]++;
	}
	for (size_t column = 1; column <= columns; column++)
		starts[column] += starts[column - 1];
	byLeft.resize(parts.size());
	for (const IntRect& part : parts)
		byLeft[starts[size_t(part.left - within.left)]++] = part;

	const int32 firstTop = within.top - (within.top - area.top) % kRows;
	auto bandOf = [firstTop](int32 y) { return size_t(uint32(y - firstTop) / uint32(kRows)); };
	const size_t bands = bandOf(within.bottom) + 1;
	starts.assign(bands + 1, 0);
	for (const IntRect& part : byLeft)
		for (size_t at = bandOf(part.top); at <= bandOf(part.bottom); at++)
			starts[at + 1]++;
	for (size_t at = 1; at <= bands; at++)
		starts[at] += starts[at - 1];
	spans.resize(starts[bands]);
	for (const IntRect& part : byLeft)
		for (size_t at = bandOf(part.top); at <= bandOf(part.bottom); at++)
			spans[starts[at]++] = Span{part.left, part.right};
	// Each band's spans now end where the next band's begin.
	uint32 begin = 0;
	for (size_t at = 0; at < bands; at++) {
		const uint32 end = starts[at];
		if (begin == end)
			continue;
		const int32 top = firstTop + int32(at) * kRows;
		const int32 bottom = std::min(top + kRows - 1, area.bottom);
		Span joined = spans[begin];
		for (uint32 next = begin + 1; next <= end; next++) {
			if (next < end && spans[next].left <= joined.right + 1 + kJoinedGap) {
				joined.right = std::max(joined.right, spans[next].right);
				continue;
			}
			rects.push_back(IntRect{joined.left, top, joined.right, bottom});
			bounds = bounds.Union(rects.back());
			if (next < end)
				joined = spans[next];
		}
		begin = end;
	}
}

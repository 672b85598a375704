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
	const int32 first = (within.top - area.top) / kRows;
	const size_t bands = size_t((within.bottom - area.top) / kRows - first) + 1;
	// Counted into bands, as Damage sorts by rows.
	starts.assign(bands + 1, 0);
	for (const IntRect& rect : damage) {
		const IntRect part = rect.Intersect(within);
		if (part.IsEmpty())
			continue;
		for (int32 band = (part.top - area.top) / kRows; band <= (part.bottom - area.top) / kRows;
			 band++)
			starts[size_t(band - first) + 1]++;
	}
	for (size_t band = 1; band <= bands; band++)
		starts[band] += starts[band - 1];
	spans.resize(starts[bands]);
	for (const IntRect& rect : damage) {
		const IntRect part = rect.Intersect(within);
		if (part.IsEmpty())
			continue;
		for (int32 band = (part.top - area.top) / kRows; band <= (part.bottom - area.top) / kRows;
			 band++)
			spans[starts[size_t(band - first)]++] = Span{part.left, part.right};
	}
	// Each band's spans now end where the next band's begin.
	uint32 begin = 0;
	for (size_t band = 0; band < bands; band++) {
		const uint32 end = starts[band];
		if (begin == end)
			continue;
		Span* const from = spans.data() + begin;
		Span* const to = spans.data() + end;
		// A few spans a band: an insertion sort beats any other.
		for (Span* at = from + 1; at < to; at++)
			for (Span* before = at; before > from && before[-1].left > before->left; before--)
				std::swap(before[-1], *before);
		const int32 top = area.top + (first + int32(band)) * kRows;
		const int32 bottom = std::min(top + kRows - 1, area.bottom);
		Span joined = *from;
		for (const Span* span = from + 1; span <= to; span++) {
			if (span < to && span->left <= joined.right + 1 + kJoinedGap) {
				joined.right = std::max(joined.right, span->right);
				continue;
			}
			rects.push_back(IntRect{joined.left, top, joined.right, bottom});
			bounds = bounds.Union(rects.back());
			if (span < to)
				joined = *span;
		}
		begin = end;
	}
}

#include <graphics/Damage.h>

#include <algorithm>

namespace {

// Of rectangles known not to be empty; here rather than IntRect's, for the calls they save.
inline int64 AreaOf(const IntRect& rect)
{
	return int64(rect.right - rect.left + 1) * int64(rect.bottom - rect.top + 1);
}

// Whether `rect` is pushed with the rectangle `last` before it on a band `height` rows high: they
// overlap, touch, or the pixels between them cost less than a rectangle.
inline bool Joins(const IntRect& last, const IntRect& rect, int64 height)
{
	const int64 gap = int64(rect.left) - int64(last.right) - 1;
	return gap <= 0 || (gap <= Damage::kRectangleCost && gap * height <= Damage::kRectangleCost);
}

}  // namespace

Damage::Damage()
{
	boxes.reserve(kCapacity);
}

Damage::Damage(const Damage& other) : Damage()
{
	*this = other;
}

Damage& Damage::operator=(const Damage& other)
{
	boxes.assign(other.boxes.begin(), other.boxes.end());
	bounds = other.bounds;
	sealed = other.sealed;
	return *this;
}

void Damage::HoldBounds()
{
	boxes.assign(1, bounds);
	sealed = 0;
}

void Damage::AddNew(const Damage& other)
{
	for (size_t i = other.sealed; i < other.boxes.size(); i++) {
		Add(other.boxes[i]);
	}
}

IntRect Damage::NewBounds() const
{
	IntRect united;
	for (size_t i = sealed; i < boxes.size(); i++)
		united = united.Union(boxes[i]);
	return united;
}

void Damage::Add(const Damage& other)
{
	for (const IntRect& rect : other.boxes)
		Add(rect);
}

void Damage::Swap(Damage& other)
{
	boxes.swap(other.boxes);
	std::swap(bounds, other.bounds);
	std::swap(sealed, other.sealed);
}

void Damage::Clear()
{
	boxes.clear();
	bounds = IntRect();
	sealed = 0;
}

void Damage::Simplify()
{
	sealed = 0;
	if (boxes.size() < 2)
		return;
	if (sorted.capacity() < kCapacity) {
		sorted.reserve(kCapacity);
		across.reserve(kCapacity);
		staying.reserve(kCapacity);
		starts.reserve(kMostCountedKeys + 1);
	}
	SortByTopThenLeft();
	CutIntoBands();
}

void Damage::CutIntoBands()
{
	// A band runs from a row where a box starts or the one after a box ends to the next such row.
	// The boxes across it, joined where they overlap or the gap between them costs fewer pixels
	// than a rectangle, make its rectangles; a band with the same rectangles as the one just above
	// it lengthens those.
	sorted.clear();
	across.clear();
	size_t next = 0;
	size_t above = 0;  // the first rectangle of the band above
	int32 top = 0;
	int32 lowest = INT32_MAX;  // the first bottom among those across
	while (next < boxes.size() || !across.empty()) {
		if (across.empty())
			top = boxes[next].top;
		const size_t starting = next;
		for (; next < boxes.size() && boxes[next].top == top; next++)
			lowest = std::min(lowest, boxes[next].bottom);
		const int32 bottom = next < boxes.size() ? std::min(lowest, boxes[next].top - 1) : lowest;
		const int64 height = int64(bottom) - int64(top) + 1;
		// Those across and those starting, merged by their lefts.
		const size_t band = sorted.size();
		staying.clear();
		lowest = INT32_MAX;
		for (size_t old = 0, young = starting; old < across.size() || young < next;) {
			const bool older =
				young == next || (old < across.size() && across[old].left <= boxes[young].left);
			const IntRect rect = older ? across[old++] : boxes[young++];
			if (rect.bottom != bottom) {
				staying.push_back(rect);
				lowest = std::min(lowest, rect.bottom);
			}
			if (sorted.size() > band && Joins(sorted.back(), rect, height)) {
				sorted.back().right = std::max(sorted.back().right, rect.right);
				continue;
			}
			if (sorted.size() == kCapacity) {
				HoldBounds();
				return;
			}
			sorted.push_back(IntRect{rect.left, top, rect.right, bottom});
		}
		across.swap(staying);
		if (band > above && int64(sorted[above].bottom) + 1 == top
			&& sorted.size() - band == band - above
			&& std::equal(sorted.begin() + ptrdiff_t(above), sorted.begin() + ptrdiff_t(band),
				sorted.begin() + ptrdiff_t(band), [](const IntRect& a, const IntRect& b) {
					return a.left == b.left && a.right == b.right;
				})) {
			for (size_t i = above; i < band; i++)
				sorted[i].bottom = bottom;
			sorted.resize(band);
		} else
			above = band;
		top = bottom + int32(!across.empty());
	}
	boxes.swap(sorted);
}

void Damage::SortByTopThenLeft()
{
	// Counted into columns, then, in that order, into rows: a frame has thousands of rectangles
	// on a thousand rows or so, where a comparison sort would cost several times more.
	const size_t columns = size_t(bounds.right) - size_t(bounds.left) + 1;
	const size_t rows = size_t(bounds.bottom) - size_t(bounds.top) + 1;
	if (columns > kMostCountedKeys || rows > kMostCountedKeys) {
		std::sort(boxes.begin(), boxes.end(), [](const IntRect& a, const IntRect& b) {
			return a.top < b.top || (a.top == b.top && a.left < b.left);
		});
		return;
	}
	const int32 left = bounds.left, top = bounds.top;
	CountInto(columns, [left](const IntRect& rect) { return size_t(rect.left - left); });
	CountInto(rows, [top](const IntRect& rect) { return size_t(rect.top - top); });
}

template <typename Key> void Damage::CountInto(size_t keys, Key key)
{
	starts.assign(keys + 1, 0);
	for (const IntRect& rect : boxes)
		starts[key(rect) + 1]++;
	for (size_t i = 1; i <= keys; i++)
		starts[i] += starts[i - 1];
	sorted.resize(boxes.size());
	for (const IntRect& rect : boxes)
		sorted[starts[key(rect)]++] = rect;
	boxes.swap(sorted);
}

int64 Damage::Area() const
{
	int64 area = 0;
	for (const IntRect& rect : boxes)
		area += AreaOf(rect);
	return area;
}

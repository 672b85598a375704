#include <graphics/Damage.h>

#include <algorithm>
#include <bit>

namespace {

// Of rectangles known not to be empty; here rather than IntRect's, for the calls they save.
inline int64 AreaOf(const IntRect& rect)
{
	return int64(rect.right - rect.left + 1) * int64(rect.bottom - rect.top + 1);
}

// Sets the bits first..last of a row of bits.
void SetBits(uint64* row, size_t first, size_t last)
{
	for (size_t word = first / 64; word <= last / 64; word++) {
		uint64 mask = ~uint64(0);
		if (word == first / 64)
			mask &= ~uint64(0) << (first % 64);
		if (word == last / 64)
			mask &= ~uint64(0) >> (63 - last % 64);
		row[word] |= mask;
	}
}

// The first bit from `from` on that is `set`, or `count` where none is before it.
size_t NextBit(const uint64* row, size_t from, size_t count, bool set)
{
	while (from < count) {
		const uint64 word = (set ? row[from / 64] : ~row[from / 64]) >> (from % 64);
		if (word != 0)
			return std::min(count, from + size_t(std::countr_zero(word)));
		from = (from / 64 + 1) * 64;
	}
	return count;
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
	// Cells on a grid from the canvas's corner, so that a pixel falls in the same cell whatever
	// else was drawn.
	int shift = std::countr_zero(uint32(kCellSide));
	int64 left, top;
	size_t columns, rows, words;
	for (;; shift++) {
		left = int64(bounds.left) >> shift;
		top = int64(bounds.top) >> shift;
		columns = size_t((int64(bounds.right) >> shift) - left + 1);
		rows = size_t((int64(bounds.bottom) >> shift) - top + 1);
		words = (columns + 63) / 64;
		if (rows * words <= kMostWords)
			break;
	}
	// Made once at its most, so that no frame allocates.
	cells.reserve(kMostWords);
	cells.assign(rows * words, 0);
	for (const IntRect& rect : boxes) {
		const size_t first = size_t((int64(rect.left) >> shift) - left);
		const size_t last = size_t((int64(rect.right) >> shift) - left);
		const size_t bottom = size_t((int64(rect.bottom) >> shift) - top);
		for (size_t row = size_t((int64(rect.top) >> shift) - top); row <= bottom; row++)
			SetBits(&cells[row * words], first, last);
	}
	// Each row's runs of cells, within the bounds, make its rectangles; a row with the same runs
	// as the band just above it lengthens that band.
	const auto edge = [shift](int64 cell) { return cell << shift; };
	boxes.clear();
	size_t above = 0;  // the first rectangle of the band above
	for (size_t row = 0; row < rows; row++) {
		const uint64* bits = &cells[row * words];
		const int64 cellTop = edge(top + int64(row));
		const auto rowTop = int32(std::max(cellTop, int64(bounds.top)));
		const auto rowBottom =
			int32(std::min(edge(top + int64(row) + 1) - 1, int64(bounds.bottom)));
		const size_t band = boxes.size();
		for (size_t first = NextBit(bits, 0, columns, true); first < columns;) {
			const size_t end = NextBit(bits, first, columns, false);
			if (boxes.size() == kCapacity) {
				HoldBounds();
				return;
			}
			boxes.push_back(
				IntRect{int32(std::max(edge(left + int64(first)), int64(bounds.left))), rowTop,
					int32(std::min(edge(left + int64(end)) - 1, int64(bounds.right))), rowBottom});
			first = NextBit(bits, end, columns, true);
		}
		if (band > above && int64(boxes[above].bottom) + 1 == rowTop
			&& boxes.size() - band == band - above
			&& std::equal(boxes.begin() + ptrdiff_t(above), boxes.begin() + ptrdiff_t(band),
				boxes.begin() + ptrdiff_t(band), [](const IntRect& a, const IntRect& b) {
					return a.left == b.left && a.right == b.right;
				})) {
			for (size_t i = above; i < band; i++)
				boxes[i].bottom = rowBottom;
			boxes.resize(band);
		} else
			above = band;
	}
}

int64 Damage::Area() const
{
	int64 area = 0;
	for (const IntRect& rect : boxes)
		area += AreaOf(rect);
	return area;
}

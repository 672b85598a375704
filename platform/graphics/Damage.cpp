#include <graphics/Damage.h>

#include <algorithm>

namespace {

// Boxes a little bigger than their content cost less than the requests a presenter would make
// for each of their parts.
constexpr int64 kWaste = 2;
constexpr int64 kSlack = 16;
// How far back among the boxes made so far Simplify looks for one to join: boxes lie sorted by
// their tops, so those near a rectangle are among the last.
constexpr size_t kLookBack = 12;

// Of rectangles known not to be empty; here rather than IntRect's, for the calls they save.
inline int64 AreaOf(const IntRect& rect)
{
	return int64(rect.right - rect.left + 1) * int64(rect.bottom - rect.top + 1);
}

inline IntRect Joined(const IntRect& a, const IntRect& b)
{
	return IntRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
		std::max(a.bottom, b.bottom)};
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
	return *this;
}

inline bool Damage::WorthJoining(const Box& a, const Box& b)
{
	return AreaOf(Joined(a.rect, b.rect)) <= kWaste * (a.covered + b.covered) + kSlack;
}

void Damage::Add(const IntRect& area)
{
	if (area.IsEmpty())
		return;
	bounds = bounds.IsEmpty() ? area : Joined(bounds, area);
	const Box box{area, AreaOf(area)};
	// Shapes drawn one after another mostly lie side by side.
	if (!boxes.empty() && WorthJoining(boxes.back(), box)) {
		boxes.back().rect = Joined(boxes.back().rect, area);
		boxes.back().covered += box.covered;
		return;
	}
	if (boxes.size() == kCapacity) {
		boxes.assign(1, Box{bounds, AreaOf(bounds)});
		return;
	}
	boxes.push_back(box);
}

void Damage::Add(const Damage& other)
{
	for (const Box& box : other.boxes)
		Add(box.rect);
}

void Damage::Swap(Damage& other)
{
	boxes.swap(other.boxes);
	std::swap(bounds, other.bounds);
}

void Damage::Clear()
{
	boxes.clear();
	bounds = IntRect();
}

void Damage::Simplify()
{
	if (boxes.size() < 2)
		return;
	SortByTop();
	JoinNeighbours();
}

void Damage::JoinNeighbours()
{
	size_t kept = 0;
	for (size_t i = 0; i < boxes.size(); i++) {
		const Box box = boxes[i];
		bool joined = false;
		for (size_t j = kept; j > 0 && kept - j < kLookBack; j--) {
			Box& into = boxes[j - 1];
			if (WorthJoining(into, box)) {
				into.rect = Joined(into.rect, box.rect);
				into.covered += box.covered;
				joined = true;
				break;
			}
		}
		if (!joined)
			boxes[kept++] = box;
	}
	boxes.resize(kept);
}

void Damage::SortByTop()
{
	// Counted into rows: a frame has thousands of rectangles on a thousand rows or so, where a
	// comparison sort would cost several times more.
	const size_t rows = size_t(bounds.bottom) - size_t(bounds.top) + 1;
	if (rows > kMostSortedRows) {
		std::sort(boxes.begin(), boxes.end(),
			[](const Box& a, const Box& b) { return a.rect.top < b.rect.top; });
		return;
	}
	if (sorted.capacity() < kCapacity) {
		sorted.reserve(kCapacity);
		starts.reserve(kMostSortedRows + 1);
	}
	starts.assign(rows + 1, 0);
	for (const Box& box : boxes)
		starts[size_t(box.rect.top - bounds.top) + 1]++;
	for (size_t row = 1; row <= rows; row++)
		starts[row] += starts[row - 1];
	sorted.resize(boxes.size());
	for (const Box& box : boxes)
		sorted[starts[size_t(box.rect.top - bounds.top)]++] = box;
	boxes.swap(sorted);
}

int64 Damage::Area() const
{
	int64 area = 0;
	for (const Box& box : boxes)
		area += AreaOf(box.rect);
	return area;
}

/*
 * Computes the overlap and the bounding box of two inclusive pixel rectangles; an empty result
 * comes back as the default (0, 0, -1, -1), so empty results compare equal.
 */
#include <graphics/IntRect.h>

#include <algorithm>

IntRect IntRect::Intersect(const IntRect& other) const
{
	IntRect result{std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom)};
	return result.IsEmpty() ? IntRect() : result;
}

IntRect IntRect::Union(const IntRect& other) const
{
	if (IsEmpty())
		return other.IsEmpty() ? IntRect() : other;
	if (other.IsEmpty())
		return *this;
	return IntRect{std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom)};
}

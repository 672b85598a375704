#pragma once

#include <support/SupportDefs.h>

#include <algorithm>

// A rectangle of whole pixels, edges inclusive; empty when right < left or bottom < top.
// Inline throughout: every small shape the canvas draws takes a few of these.
struct IntRect {
	int32 left = 0;
	int32 top = 0;
	int32 right = -1;
	int32 bottom = -1;

	bool IsEmpty() const { return right < left || bottom < top; }
	int32 Width() const { return IsEmpty() ? 0 : right - left + 1; }
	int32 Height() const { return IsEmpty() ? 0 : bottom - top + 1; }
	IntRect Intersect(const IntRect& other) const
	{
		IntRect result{std::max(left, other.left), std::max(top, other.top),
			std::min(right, other.right), std::min(bottom, other.bottom)};
		return result.IsEmpty() ? IntRect() : result;
	}
	IntRect Union(const IntRect& other) const
	{
		if (IsEmpty())
			return other.IsEmpty() ? IntRect() : other;
		if (other.IsEmpty())
			return *this;
		return IntRect{std::min(left, other.left), std::min(top, other.top),
			std::max(right, other.right), std::max(bottom, other.bottom)};
	}
	bool operator==(const IntRect& other) const = default;
};

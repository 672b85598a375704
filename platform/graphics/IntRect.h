#pragma once

#include <support/SupportDefs.h>

// A rectangle of whole pixels, edges inclusive; empty when right < left or bottom < top.
struct IntRect {
	int32 left = 0;
	int32 top = 0;
	int32 right = -1;
	int32 bottom = -1;

	bool IsEmpty() const { return right < left || bottom < top; }
	int32 Width() const { return IsEmpty() ? 0 : right - left + 1; }
	int32 Height() const { return IsEmpty() ? 0 : bottom - top + 1; }
	IntRect Intersect(const IntRect& other) const;
	IntRect Union(const IntRect& other) const;
	bool operator==(const IntRect& other) const = default;
};

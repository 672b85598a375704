/*
 * A float rectangle with operations to move, inset, test and combine it. InsetBy and the Offset
 * methods change the object and return it, so calls chain; the Copy forms run the same code on a
 * copy. A default rectangle is invalid, and insetting or intersecting can produce an invalid one
 * too, which IsValid tells.
 */
#pragma once

#include <graphics/Point.h>

#include <algorithm>
#include <cmath>

// Edges are inclusive pixel coordinates: (0, 0, 0, 0) covers one pixel, a W x H area is (0, 0, W - 1, H - 1).
class BRect {
public:
	float left = 0;
	float top = 0;
	float right = -1;
	float bottom = -1;

	constexpr BRect() = default;
	constexpr BRect(float left, float top, float right, float bottom)
		: left(left), top(top), right(right), bottom(bottom)
	{
	}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}
	bool IsValid() const { return left <= right && top <= bottom; }
	// The distance between the edges, one less than the pixels covered: (0, 0, 9, 9) has a width
	// of 9 but spans ten columns.
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32_t IntegerWidth() const { return int32_t(std::ceil(right - left)); }
	int32_t IntegerHeight() const { return int32_t(std::ceil(bottom - top)); }
	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }

	bool Contains(BPoint p) const
	{
		return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
	}
	bool Contains(const BRect& r) const
	{
		return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
	}
	// Touching edges count, since they share pixels: (0, 0, 5, 5) and (5, 5, 9, 9) meet at (5, 5).
	bool Intersects(const BRect& r) const
	{
		return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom
			&& r.bottom >= top;
	}

	// Negative amounts grow the rectangle. Nothing is clamped: (0, 0, 9, 9) inset by 5 becomes (5,
	// 5, 4, 4), which is invalid.
	BRect& InsetBy(float dx, float dy)
	{
		left += dx;
		top += dy;
		right -= dx;
		bottom -= dy;
		return *this;
	}
	BRect& OffsetBy(float dx, float dy)
	{
		left += dx;
		top += dy;
		right += dx;
		bottom += dy;
		return *this;
	}
	BRect& OffsetBy(BPoint d) { return OffsetBy(d.x, d.y); }
	BRect& OffsetTo(float x, float y) { return OffsetBy(x - left, y - top); }
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect InsetByCopy(float dx, float dy) const
	{
		BRect r = *this;
		return r.InsetBy(dx, dy);
	}
	BRect OffsetByCopy(float dx, float dy) const
	{
		BRect r = *this;
		return r.OffsetBy(dx, dy);
	}
	BRect OffsetToCopy(float x, float y) const
	{
		BRect r = *this;
		return r.OffsetTo(x, y);
	}

	// Rectangles that do not meet give an invalid result, not a default one.
	BRect operator&(const BRect& r) const
	{
		return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
			std::min(bottom, r.bottom));
	}
	BRect operator|(const BRect& r) const
	{
		// An invalid side is left out, so a union can be built up from a default rectangle;
		// otherwise its origin would stretch (5, 5, 9, 9) to (0, 0, 9, 9).
		if (!IsValid())
			return r;
		if (!r.IsValid())
			return *this;
		return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
			std::max(bottom, r.bottom));
	}
	bool operator==(const BRect& other) const = default;
};

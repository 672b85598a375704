/*
 * Draws shapes into a pixel buffer by cutting them to a clip and writing whole pixels, mostly as
 * one span per row. Float coordinates go through ToPixel first, which saturates them and rejects
 * NaN. What a shape wrote is joined into dirty by MarkDirty, and TakeDirty hands that area over
 * and empties it. SetClip keeps the clip inside the buffer, and the drawing code relies on this
 * instead of checking the buffer's bounds itself.
 */
#include <interface/Canvas.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Coordinates are saturated to +-2^29 before they become integers: far beyond any buffer, and
// small enough that the product of two coordinate differences still fits in 63 bits.
constexpr double kLimit = 536870912.0;

// The nearest pixel to `value`, saturated; false for NaN, which draws nothing.
bool ToPixel(float value, int64* pixel)
{
	// NaN has to be caught first, since clamping lets it through and its conversion to an integer
	// is undefined. Halves round up: 2.5 gives 3 and -2.5 gives -2.
	if (std::isnan(value))
		return false;
	*pixel = int64(std::floor(std::clamp(double(value), -kLimit, kLimit) + 0.5));
	return true;
}

int64 FloorDiv(int64 numerator, int64 denominator)
{
	// Integer division truncates towards zero, so an inexact quotient of operands with different
	// signs is one too high: -7 / 2 gives -3, and the floor is -4.
	int64 quotient = numerator / denominator;
	return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
																				   : quotient;
}

int64 CeilDiv(int64 numerator, int64 denominator)
{
	return -FloorDiv(-numerator, denominator);
}

void FillRow(uint32* row, size_t count, uint32 color)
{
	// A colour whose four bytes are equal (black above all) is one memset.
	if ((color & 0xff) * 0x01010101u == color)
		std::memset(row, int(color & 0xff), count * sizeof(uint32));
	else
		std::fill_n(row, count, color);
}

IntRect Grow(const IntRect& area, int64 row, int64 first, int64 last)
{
	// Callers pass a span already cut to the clip, so the casts to int32 lose nothing.
	return area.Union(IntRect{int32(first), int32(row), int32(last), int32(row)});
}

} // namespace

IntRect IntRect::Intersect(const IntRect& other) const
{
	IntRect result{std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom)};
	// Empty results are all turned into the default rectangle, so they compare equal.
	return result.IsEmpty() ? IntRect() : result;
}

IntRect IntRect::Union(const IntRect& other) const
{
	// An empty operand must not reach the minimum and maximum below: its 0, 0 corner would stretch
	// the union to the origin.
	if (IsEmpty())
		return other.IsEmpty() ? IntRect() : other;
	if (other.IsEmpty())
		return *this;
	return IntRect{std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom)};
}

// A rectangle of whole pixels with elliptic corners. A pixel belongs to it when its centre lies
// inside the outline drawn a quarter pixel inside the pixels' outer edges: a 1x1 shape is its
// pixel, a 3x3 ellipse the plus-shaped dot, and bigger ellipses come out round.
struct Canvas::RoundShape {
	IntRect area;
	double left = 0;
	double right = 0;
	double top = 0;
	double bottom = 0;
	double xRadius = 0;
	double yRadius = 0;

	// The radii are limited to half the sides, so the four edges must be initialized first; that
	// order comes from the member declarations above. Pixels 0 to 2 give edges -0.25 and 2.25 and
	// a largest radius of 1.25.
	RoundShape(IntRect pixels, float xRadius, float yRadius)
		: area(pixels), left(pixels.left - 0.25), right(pixels.right + 0.25),
		  top(pixels.top - 0.25), bottom(pixels.bottom + 0.25),
		  xRadius(Radius(xRadius, (right - left) / 2)), yRadius(Radius(yRadius, (bottom - top) / 2))
	{
	}

	// The pixels [first, last] of row y; false when the row misses the shape.
	bool Span(int64 y, int64* first, int64* last) const
	{
		if (y < area.top || y > area.bottom)
			return false;
		double inset = 0;
		// How far the row's centre lies beyond the straight part of the sides; zero or less means
		// full width. In a 3x3 ellipse row 0 has dy 1 and radius 1.25, so t is 0.36 and the inset
		// 1.25 * (1 - 0.6) = 0.5. The span from 0.25 to 1.75 then holds only pixel 1, while row 1
		// keeps pixels 0 to 2.
		double dy = std::max(top + yRadius - double(y), double(y) - (bottom - yRadius));
		if (dy > 0 && yRadius > 0) {
			double t = 1 - (dy / yRadius) * (dy / yRadius);
			if (t < 0)
				return false;
			inset = xRadius * (1 - std::sqrt(t));
		}
		*first = int64(std::ceil(left + inset));
		*last = int64(std::floor(right - inset));
		return *first <= *last;
	}

private:
	static double Radius(float radius, double half)
	{
		// A NaN radius gives square corners, and an infinite one half the side, which is how the
		// ellipse calls get their shape.
		return std::isnan(radius) ? 0 : std::clamp(double(radius), 0.0, half);
	}
};

Canvas::Canvas(int32 width, int32 height)
{
	Resize(width, height);
}

void Canvas::Resize(int32 newWidth, int32 newHeight)
{
	newWidth = std::max(newWidth, 0);
	newHeight = std::max(newHeight, 0);
	std::vector<uint32> resized(size_t(newWidth) * size_t(newHeight), 0);
	int32 keptWidth = std::min(width, newWidth);
	for (int32 y = 0; y < std::min(height, newHeight); y++)
		std::copy_n(pixels.data() + size_t(y) * size_t(width), keptWidth,
			resized.data() + size_t(y) * size_t(newWidth));
	// The copy above needs the old width as its row stride, so the size changes only after it. Any
	// clip set earlier is dropped, and the whole new buffer becomes dirty.
	pixels.swap(resized);
	width = newWidth;
	height = newHeight;
	ResetClip();
	dirty = clip;
}

void Canvas::SetClip(const IntRect& newClip)
{
	// For a buffer without pixels the bounds end at -1, so the clip is empty and nothing is drawn.
	clip = newClip.Intersect(IntRect{0, 0, width - 1, height - 1});
}

void Canvas::ResetClip()
{
	SetClip(IntRect{0, 0, width - 1, height - 1});
}

IntRect Canvas::PixelsOf(BRect rect)
{
	int64 left, top, right, bottom;
	if (!ToPixel(rect.left, &left) || !ToPixel(rect.top, &top) || !ToPixel(rect.right, &right)
		|| !ToPixel(rect.bottom, &bottom))
		return IntRect();
	return IntRect{int32(left), int32(top), int32(right), int32(bottom)};
}

void Canvas::FillArea(IntRect area, uint32 color)
{
	area = area.Intersect(clip);
	if (area.IsEmpty())
		return;
	uint32* start = pixels.data() + size_t(area.top) * size_t(width) + size_t(area.left);
	// Rows have no padding, so full-width rows form one continuous run.
	if (area.Width() == width)
		FillRow(start, size_t(width) * size_t(area.Height()), color);
	else
		for (int32 y = area.top; y <= area.bottom; y++, start += width)
			FillRow(start, size_t(area.Width()), color);
	MarkDirty(area);
}

void Canvas::FillSpan(int32 y, int64 first, int64 last, uint32 color, IntRect* touched)
{
	// The ends stay 64-bit until they are cut to the clip. A span that misses it leaves `touched`
	// alone; callers mark the sum dirty once, after their loop.
	first = std::max<int64>(first, clip.left);
	last = std::min<int64>(last, clip.right);
	if (y < clip.top || y > clip.bottom || first > last)
		return;
	FillRow(pixels.data() + size_t(y) * size_t(width) + size_t(first), size_t(last - first + 1),
		color);
	*touched = Grow(*touched, y, first, last);
}

void Canvas::FillRect(BRect rect, uint32 color)
{
	FillArea(PixelsOf(rect), color);
}

void Canvas::FillRoundShape(const RoundShape& shape, uint32 color)
{
	IntRect rows = shape.area.Intersect(clip);
	IntRect touched;
	for (int32 y = rows.top; y <= rows.bottom; y++) {
		int64 first, last;
		if (shape.Span(y, &first, &last))
			FillSpan(y, first, last, color, &touched);
	}
	MarkDirty(touched);
}

void Canvas::StrokeRoundShape(const RoundShape& shape, uint32 color)
{
	// The outline is every pixel of the filled shape with a side neighbour outside it.
	IntRect rows = shape.area.Intersect(clip);
	IntRect touched;
	for (int32 y = rows.top; y <= rows.bottom; y++) {
		int64 first, last, aboveFirst, aboveLast, belowFirst, belowLast;
		if (!shape.Span(y, &first, &last))
			continue;
		// The neighbour rows are asked of the shape and not of the clip, so a clip edge that cuts
		// through the shape gets no outline. A row with no neighbour above or below is outline
		// throughout.
		if (!shape.Span(int64(y) - 1, &aboveFirst, &aboveLast)
			|| !shape.Span(int64(y) + 1, &belowFirst, &belowLast)) {
			FillSpan(y, first, last, color, &touched);
			continue;
		}
		// The inside is what has all four side neighbours in the shape. In a 5x5 ellipse row 1
		// spans 0 to 4 and row 0 spans 1 to 3, so the inside is 1 to 3 and pixels 0 and 4 are
		// drawn.
		int64 innerFirst = std::max({first + 1, aboveFirst, belowFirst});
		int64 innerLast = std::min({last - 1, aboveLast, belowLast});
		if (innerFirst > innerLast) {
			FillSpan(y, first, last, color, &touched);
			continue;
		}
		FillSpan(y, first, innerFirst - 1, color, &touched);
		FillSpan(y, innerLast + 1, last, color, &touched);
	}
	MarkDirty(touched);
}

void Canvas::FillEllipse(BRect rect, uint32 color)
{
	FillRoundShape(RoundShape(PixelsOf(rect), INFINITY, INFINITY), color);
}

void Canvas::FillRoundRect(BRect rect, float xRadius, float yRadius, uint32 color)
{
	FillRoundShape(RoundShape(PixelsOf(rect), xRadius, yRadius), color);
}

void Canvas::StrokeEllipse(BRect rect, uint32 color)
{
	StrokeRoundShape(RoundShape(PixelsOf(rect), INFINITY, INFINITY), color);
}

void Canvas::StrokeRoundRect(BRect rect, float xRadius, float yRadius, uint32 color)
{
	StrokeRoundShape(RoundShape(PixelsOf(rect), xRadius, yRadius), color);
}

void Canvas::FillTriangle(BPoint a, BPoint b, BPoint c, uint32 color)
{
	int64 xs[3], ys[3];
	const BPoint corners[3] = {a, b, c};
	for (int i = 0; i < 3; i++)
		if (!ToPixel(corners[i].x, &xs[i]) || !ToPixel(corners[i].y, &ys[i]))
			return;
	int64 top = std::max<int64>(*std::min_element(ys, ys + 3), clip.top);
	int64 bottom = std::min<int64>(*std::max_element(ys, ys + 3), clip.bottom);
	IntRect touched;
	// Row by row, the span runs between the edges' crossings of the row's centre line, both ends
	// included; computed exactly in integers so shared edges meet without gaps.
	for (int64 y = top; y <= bottom; y++) {
		int64 first = INT64_MAX;
		int64 last = INT64_MIN;
		for (int i = 0; i < 3; i++) {
			int j = (i + 1) % 3;
			int64 x0 = xs[i], y0 = ys[i], x1 = xs[j], y1 = ys[j];
			// With the upper end first the divisor below is positive and one range test is enough.
			if (y0 > y1) {
				std::swap(x0, x1);
				std::swap(y0, y1);
			}
			if (y < y0 || y > y1)
				continue;
			// A horizontal edge has no single crossing and would divide by zero, so both its ends
			// count.
			if (y0 == y1) {
				first = std::min({first, x0, x1});
				last = std::max({last, x0, x1});
				continue;
			}
			// The crossing is numerator / (y1 - y0). For the edge from (0, 0) to (3, 2), row 1
			// gives 3 / 2: as a left edge it starts the span at pixel 2, as a right edge it ends
			// it at pixel 1.
			int64 numerator = x0 * (y1 - y0) + (y - y0) * (x1 - x0);
			first = std::min(first, CeilDiv(numerator, y1 - y0));
			last = std::max(last, FloorDiv(numerator, y1 - y0));
		}
		if (first <= last)
			FillSpan(int32(y), first, last, color, &touched);
	}
	MarkDirty(touched);
}

void Canvas::StrokeLine(BPoint from, BPoint to, uint32 color)
{
	int64 x0, y0, x1, y1;
	if (!ToPixel(from.x, &x0) || !ToPixel(from.y, &y0) || !ToPixel(to.x, &x1)
		|| !ToPixel(to.y, &y1))
		return;
	// Step along the longer axis, but only across the clip, so a line from far away costs no
	// more than one across the buffer. Each step rounds the other axis exactly.
	bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
	// From here on x is the longer axis and runs upwards; `steep` undoes the exchange when a pixel
	// is written.
	if (steep) {
		std::swap(x0, y0);
		std::swap(x1, y1);
	}
	if (x0 > x1) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	int64 low = steep ? clip.top : clip.left;
	int64 high = steep ? clip.bottom : clip.right;
	int64 dx = x1 - x0, dy = y1 - y0;
	IntRect touched;
	for (int64 major = std::max(x0, low); major <= std::min(x1, high); major++) {
		// Adding dx before dividing by 2 * dx rounds to the nearest pixel: from (0, 0) to (4, 1),
		// step 1 gives 6 / 8 = 0 and step 2 gives 8 / 8 = 1. As x is the longer axis, dx is 0 only
		// when both ends are the same pixel.
		int64 minor = dx == 0 ? y0 : y0 + FloorDiv(2 * (major - x0) * dy + dx, 2 * dx);
		int64 x = steep ? minor : major;
		int64 y = steep ? major : minor;
		if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
			continue;
		pixels[size_t(y) * size_t(width) + size_t(x)] = color;
		touched = Grow(touched, y, x, x);
	}
	MarkDirty(touched);
}

void Canvas::StrokeRect(BRect rect, uint32 color)
{
	IntRect area = PixelsOf(rect);
	if (area.IsEmpty())
		return;
	// The sides overlap at the corners, which does no harm because FillArea overwrites rather than
	// blends.
	FillArea(IntRect{area.left, area.top, area.right, area.top}, color);
	FillArea(IntRect{area.left, area.bottom, area.right, area.bottom}, color);
	FillArea(IntRect{area.left, area.top, area.left, area.bottom}, color);
	FillArea(IntRect{area.right, area.top, area.right, area.bottom}, color);
}

void Canvas::BlendMask(int32 x, int32 y, const uint8* coverage, int32 maskWidth,
	int32 maskHeight, int32 maskPitch, uint32 color)
{
	if (coverage == nullptr || maskWidth <= 0 || maskHeight <= 0)
		return;
	int64 left = std::max<int64>(x, clip.left);
	int64 top = std::max<int64>(y, clip.top);
	int64 right = std::min<int64>(int64(x) + maskWidth - 1, clip.right);
	int64 bottom = std::min<int64>(int64(y) + maskHeight - 1, clip.bottom);
	if (left > right || top > bottom)
		return;
	const uint32 red = (color >> 16) & 0xff, green = (color >> 8) & 0xff, blue = color & 0xff;
	for (int64 row = top; row <= bottom; row++) {
		// Skips the mask rows and columns that the clip cut off.
		const uint8* mask = coverage + (row - y) * maskPitch + (left - x);
		uint32* out = pixels.data() + size_t(row) * size_t(width) + size_t(left);
		for (int64 column = left; column <= right; column++, mask++, out++) {
			uint32 alpha = *mask;
			if (alpha == 0)
				continue;
			uint32 old = *out;
			// Adding 127 rounds to nearest. Coverage 255 gives exactly the new colour; 128 of
			// white over black gives 32767 / 255 = 128.
			auto mix = [alpha](uint32 over, uint32 under) {
				return (over * alpha + under * (255 - alpha) + 127) / 255;
			};
			*out = (mix(red, (old >> 16) & 0xff) << 16) | (mix(green, (old >> 8) & 0xff) << 8)
				| mix(blue, old & 0xff);
		}
	}
	MarkDirty(IntRect{int32(left), int32(top), int32(right), int32(bottom)});
}

IntRect Canvas::TakeDirty()
{
	IntRect taken = dirty;
	dirty = IntRect();
	return taken;
}

void Canvas::MarkDirty(const IntRect& area)
{
	// Limited to the buffer and not to the clip, so callers may mark areas outside the current
	// clip.
	dirty = dirty.Union(area.Intersect(IntRect{0, 0, width - 1, height - 1}));
}

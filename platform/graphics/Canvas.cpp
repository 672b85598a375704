#include <graphics/Canvas.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <cwchar>

namespace {

// Coordinates are saturated to +-2^29 before they become integers: far beyond any buffer, and
// small enough that the product of two coordinate differences still fits in 63 bits.
constexpr double kLimit = 536870912.0;

// Floor and ceiling of values already saturated; std::floor and std::ceil are library calls on
// plain x86-64, and a particle costs only a few of these.
int64 Floor(double value)
{
	const int64 truncated = int64(value);
	return double(truncated) > value ? truncated - 1 : truncated;
}

int64 Ceil(double value)
{
	const int64 truncated = int64(value);
	return double(truncated) < value ? truncated + 1 : truncated;
}

// The nearest pixel to `value`, saturated; false for NaN, which draws nothing.
bool ToPixel(float value, int64* pixel)
{
	if (std::isnan(value))
		return false;
	*pixel = Floor(std::clamp(double(value), -kLimit, kLimit) + 0.5);
	return true;
}

// Canvas::PixelsOf, which the shapes of this file call without going through the library's
// symbol table.
IntRect PixelRect(BRect rect)
{
	int64 left, top, right, bottom;
	if (!ToPixel(rect.left, &left) || !ToPixel(rect.top, &top) || !ToPixel(rect.right, &right)
		|| !ToPixel(rect.bottom, &bottom))
		return IntRect();
	return IntRect{int32(left), int32(top), int32(right), int32(bottom)};
}

// Pens beyond any shape's size would only cost time.
int32 PenOf(int32 pen)
{
	return std::clamp(pen, int32(1), int32(1024));
}

int64 FloorDiv(int64 numerator, int64 denominator)
{
	int64 quotient = numerator / denominator;
	return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
																				  : quotient;
}

int64 CeilDiv(int64 numerator, int64 denominator)
{
	return -FloorDiv(-numerator, denominator);
}

// wmemset is the word-sized memset, as fast for any colour as memset is for black; short runs
// (the particles) are cheaper written in place than through a call.
static_assert(sizeof(wchar_t) == sizeof(uint32));

void FillRow(uint32* row, size_t count, uint32 color)
{
	if (count > 8) {
		std::wmemset(reinterpret_cast<wchar_t*>(row), wchar_t(color), count);
		return;
	}
	// A particle's row: two stores from either end, which may overlap, instead of a loop.
	const uint32 colors[4] = {color, color, color, color};
	if (count >= 4) {
		std::memcpy(row, colors, sizeof colors);
		std::memcpy(row + count - 4, colors, sizeof colors);
	} else if (count >= 2) {
		std::memcpy(row, colors, 2 * sizeof(uint32));
		std::memcpy(row + count - 2, colors, 2 * sizeof(uint32));
	} else if (count == 1)
		*row = color;
}

// Writes runs of pixels inside the clip and keeps the bounds of what it wrote. The hot paths
// live here rather than in members, where the shared library's calls could not be inlined.
class Writer {
public:
	Writer(uint32* pixels, int32 width, IntRect clip) : pixels(pixels), width(width), clip(clip) {}

	void Fill(int64 y, int64 first, int64 last, uint32 color)
	{
		first = std::max<int64>(first, clip.left);
		last = std::min<int64>(last, clip.right);
		if (y < clip.top || y > clip.bottom || first > last)
			return;
		FillRow(pixels + size_t(y) * size_t(width) + size_t(first), size_t(last - first + 1),
			color);
		Touch(y, first, last);
	}

	void Fill(IntRect area, uint32 color)
	{
		area = area.Intersect(clip);
		if (area.IsEmpty())
			return;
		uint32* start = pixels + size_t(area.top) * size_t(width) + size_t(area.left);
		if (area.Width() == width)
			FillRow(start, size_t(width) * size_t(area.Height()), color);
		else
			for (int32 y = area.top; y <= area.bottom; y++, start += width)
				FillRow(start, size_t(area.Width()), color);
		Touch(area.top, area.left, area.right);
		Touch(area.bottom, area.left, area.right);
	}

	void Set(int64 x, int64 y, uint32 color)
	{
		if (x < clip.left || x > clip.right || y < clip.top || y > clip.bottom)
			return;
		pixels[size_t(y) * size_t(width) + size_t(x)] = color;
		Touch(y, x, x);
	}

	IntRect Touched() const
	{
		if (left > right)
			return IntRect();
		return IntRect{int32(left), int32(top), int32(right), int32(bottom)};
	}

	const IntRect& Clip() const { return clip; }

private:
	void Touch(int64 y, int64 first, int64 last)
	{
		left = std::min(left, first);
		right = std::max(right, last);
		top = std::min(top, y);
		bottom = std::max(bottom, y);
	}

	uint32* pixels;
	int32 width;
	IntRect clip;
	int64 left = INT64_MAX;
	int64 top = INT64_MAX;
	int64 right = INT64_MIN;
	int64 bottom = INT64_MIN;
};

// A rectangle of whole pixels with elliptic corners. A pixel belongs to it when its centre lies
// inside the outline drawn a quarter pixel inside the pixels' outer edges: a 1x1 shape is its
// pixel, a 3x3 ellipse the plus-shaped dot, and bigger ellipses come out round.
struct RoundShape {
	IntRect area;
	double left = 0;
	double right = 0;
	double top = 0;
	double bottom = 0;
	double xRadius = 0;
	double yRadius = 0;
	double yScale = 0;  // 1 / yRadius: a product per row is cheaper than a quotient

	RoundShape(IntRect pixels, float xRadius, float yRadius)
		: area(pixels),
		  left(pixels.left - 0.25),
		  right(pixels.right + 0.25),
		  top(pixels.top - 0.25),
		  bottom(pixels.bottom + 0.25),
		  xRadius(Radius(xRadius, (right - left) / 2)),
		  yRadius(Radius(yRadius, (bottom - top) / 2)),
		  yScale(this->yRadius > 0 ? 1 / this->yRadius : 0)
	{
	}

	// The pixels [first, last] of row y; false when the row misses the shape.
	bool Span(int64 y, int64* first, int64* last) const
	{
		if (y < area.top || y > area.bottom)
			return false;
		double inset = 0;
		double dy = std::max(top + yRadius - double(y), double(y) - (bottom - yRadius));
		if (dy > 0 && yRadius > 0) {
			const double t = 1 - (dy * yScale) * (dy * yScale);
			if (t < 0)
				return false;
			inset = xRadius * (1 - std::sqrt(t));
		}
		*first = Ceil(left + inset);
		*last = Floor(right - inset);
		return *first <= *last;
	}

	void Fill(Writer& writer, uint32 color) const
	{
		const IntRect rows = area.Intersect(writer.Clip());
		for (int32 y = rows.top; y <= rows.bottom; y++) {
			int64 first, last;
			if (Span(y, &first, &last))
				writer.Fill(y, first, last, color);
		}
	}

	// The outline is every pixel of the filled shape within `pen` pixels of one outside it, along
	// its row or its column. The shape is convex, so of the rows above and below only those
	// `pen` away can put a pixel on it.
	void Stroke(Writer& writer, uint32 color, int32 pen) const
	{
		const IntRect rows = area.Intersect(writer.Clip());
		for (int32 y = rows.top; y <= rows.bottom; y++) {
			int64 first, last, aboveFirst, aboveLast, belowFirst, belowLast;
			if (!Span(y, &first, &last))
				continue;
			int64 innerFirst = first + pen;
			int64 innerLast = last - pen;
			if (Span(int64(y) - pen, &aboveFirst, &aboveLast)
				&& Span(int64(y) + pen, &belowFirst, &belowLast)) {
				innerFirst = std::max({innerFirst, aboveFirst, belowFirst});
				innerLast = std::min({innerLast, aboveLast, belowLast});
			} else
				innerFirst = last + 1;
			if (innerFirst > innerLast) {
				writer.Fill(y, first, last, color);
				continue;
			}
			writer.Fill(y, first, innerFirst - 1, color);
			writer.Fill(y, innerLast + 1, last, color);
		}
	}

private:
	static double Radius(float radius, double half)
	{
		return std::isnan(radius) ? 0 : std::clamp(double(radius), 0.0, half);
	}
};

// Small ellipses, of the few sizes particles come in, are drawn from stamps: the spans that
// RoundShape gives each row of a shape of that size at the origin. Its spans do not depend on
// where the shape lies (its outline is whole pixels less a quarter, exact at any place a pixel
// can be seen), so a stamp moved to the shape's place has exactly the rasterizer's pixels.
class EllipseStamp {
public:
	static constexpr int32 kLargest = 8;

	// The stamp for an ellipse of `width` x `height` pixels, both 1..kLargest.
	static const EllipseStamp& Of(int32 width, int32 height)
	{
		static const auto stamps = [] {
			std::array<EllipseStamp, size_t(kLargest * kLargest)> made;
			for (int32 width = 1; width <= kLargest; width++)
				for (int32 height = 1; height <= kLargest; height++) {
					EllipseStamp& stamp = made[size_t((width - 1) * kLargest + height - 1)];
					const RoundShape shape(IntRect{0, 0, width - 1, height - 1}, INFINITY,
						INFINITY);
					for (int32 y = 0; y < height; y++) {
						int64 first, last;
						if (!shape.Span(y, &first, &last))
							continue;
						stamp.rows[size_t(y)] = Row{int8(first), int8(last)};
						stamp.extent = stamp.extent.Union(IntRect{int32(first), y, int32(last), y});
					}
				}
			return made;
		}();
		return stamps[size_t((width - 1) * kLargest + height - 1)];
	}

	// The stamp at `area`, which lies inside the clip: no row needs cutting. Returns what it
	// wrote.
	IntRect FillInside(uint32* pixels, int32 width, const IntRect& area, uint32 color) const
	{
		uint32* row = pixels + size_t(area.top) * size_t(width) + size_t(area.left);
		for (int32 y = 0; y < area.bottom - area.top + 1; y++, row += width) {
			const Row& span = rows[size_t(y)];
			FillRow(row + span.first, size_t(std::max(span.last - span.first + 1, 0)), color);
		}
		return IntRect{area.left + extent.left, area.top + extent.top, area.left + extent.right,
			area.top + extent.bottom};
	}

	void Fill(Writer& writer, const IntRect& area, uint32 color) const
	{
		const int32 top = std::max(area.top, writer.Clip().top);
		const int32 bottom = std::min(area.bottom, writer.Clip().bottom);
		for (int32 y = top; y <= bottom; y++) {
			const Row& row = rows[size_t(y - area.top)];
			if (row.first <= row.last)
				writer.Fill(y, int64(area.left) + row.first, int64(area.left) + row.last, color);
		}
	}

private:
	// Offsets from the shape's left edge; first > last for a row with nothing.
	struct Row {
		int8 first = 0;
		int8 last = -1;
	};
	std::array<Row, size_t(kLargest)> rows;
	IntRect extent;  // of the rows' spans, from the shape's top left
};

}  // namespace

// Inline in this file, where the shapes call it: as a symbol of the library it would cost a call
// through its table for every particle.
inline void Canvas::Written(const IntRect& area)
{
	if (area.IsEmpty())
		return;
	// While filled, what is drawn is damage too: TakeDamage takes it from `drawn`, where it is
	// kept once.
	(filled ? drawn : damage).Add(area);
}

Canvas::Canvas(int32 width, int32 height)
{
	Resize(width, height);
}

Canvas::Canvas(const Canvas& other)
{
	*this = other;
}

Canvas& Canvas::operator=(const Canvas& other)
{
	if (this == &other)
		return *this;
	// A copy has pixels of its own, wherever the original draws.
	owned.assign(other.pixels, other.pixels + size_t(other.width) * size_t(other.height));
	pixels = owned.data();
	width = other.width;
	height = other.height;
	clip = other.clip;
	damage = other.damage;
	filled = other.filled;
	fillColor = other.fillColor;
	drawn = other.drawn;
	return *this;
}

void Canvas::Resize(int32 newWidth, int32 newHeight)
{
	newWidth = std::max(newWidth, 0);
	newHeight = std::max(newHeight, 0);
	std::vector<uint32> resized(size_t(newWidth) * size_t(newHeight), 0);
	UseMemory(resized.data(), newWidth, newHeight);
	owned.swap(resized);
}

void Canvas::UseMemory(uint32* memory, int32 newWidth, int32 newHeight)
{
	newWidth = std::max(newWidth, 0);
	newHeight = std::max(newHeight, 0);
	const int32 keptWidth = std::min(width, newWidth);
	const int32 keptHeight = std::min(height, newHeight);
	for (int32 y = 0; y < newHeight; y++) {
		uint32* row = memory + size_t(y) * size_t(newWidth);
		if (y < keptHeight && keptWidth > 0 && row != pixels + size_t(y) * size_t(width))
			std::memmove(row, pixels + size_t(y) * size_t(width), size_t(keptWidth) * 4);
		std::fill(row + (y < keptHeight ? keptWidth : 0), row + newWidth, 0);
	}
	if (memory != owned.data())
		std::vector<uint32>().swap(owned);
	pixels = memory;
	width = newWidth;
	height = newHeight;
	ResetClip();
	filled = false;
	drawn.Clear();
	damage.Clear();
	damage.Add(clip);
}

void Canvas::Magnify(const Canvas& source, int32 scale)
{
	Magnify(source, scale, IntRect{0, 0, source.width - 1, source.height - 1});
}

void Canvas::Magnify(const Canvas& source, int32 scale, const IntRect& area)
{
	if (scale < 1)
		return;
	const IntRect from = area.Intersect(IntRect{0, 0, source.width - 1, source.height - 1});
	if (from.IsEmpty())
		return;
	const IntRect to = IntRect{int32(std::min<int64>(int64(from.left) * scale, INT32_MAX)),
		int32(std::min<int64>(int64(from.top) * scale, INT32_MAX)),
		int32(std::min<int64>(int64(from.right) * scale + scale - 1, INT32_MAX)),
		int32(std::min<int64>(int64(from.bottom) * scale + scale - 1, INT32_MAX))}
						   .Intersect(IntRect{0, 0, width - 1, height - 1});
	if (to.IsEmpty())
		return;
	for (int32 y = to.top; y <= to.bottom; y += scale) {
		uint32* row = pixels + size_t(y) * size_t(width);
		const uint32* line = source.pixels + size_t(y / scale) * size_t(source.width);
		for (int32 x = to.left; x <= to.right; x += scale)
			std::fill_n(row + x, std::min(scale, to.right + 1 - x), line[x / scale]);
		for (int32 copy = y + 1; copy < std::min(y + scale, to.bottom + 1); copy++)
			std::copy_n(row + to.left, to.Width(), pixels + size_t(copy) * size_t(width) + to.left);
	}
	Written(to);
}

uint32* Canvas::Pixels()
{
	MarkDirty(IntRect{0, 0, width - 1, height - 1});
	return pixels;
}

void Canvas::SetClip(const IntRect& newClip)
{
	clip = newClip.Intersect(IntRect{0, 0, width - 1, height - 1});
}

void Canvas::ResetClip()
{
	SetClip(IntRect{0, 0, width - 1, height - 1});
}

IntRect Canvas::PixelsOf(BRect rect)
{
	return PixelRect(rect);
}

void Canvas::FillRect(BRect rect, uint32 color)
{
	const IntRect area = PixelRect(rect).Intersect(clip);
	if (area.IsEmpty())
		return;
	if (area != IntRect{0, 0, width - 1, height - 1}) {
		Fill(area, color);
		Written(area);
		return;
	}
	// A clear: only what was drawn since the last one needs its colour back.
	if (filled && fillColor == color) {
		Refill(drawn, color);
		// Damage just taken, as between frames, takes the list whole.
		if (damage.IsEmpty())
			damage.Swap(drawn);
		else
			damage.Add(drawn);
	} else {
		Fill(area, color);
		damage.Add(area);
	}
	filled = true;
	fillColor = color;
	drawn.Clear();
}

void Canvas::Refill(const Damage& parts, uint32 color)
{
	// The parts lie inside the canvas: nothing to cut.
	for (const IntRect& part : parts) {
		uint32* row = pixels + size_t(part.top) * size_t(width) + size_t(part.left);
		for (int32 y = part.top; y <= part.bottom; y++, row += width)
			FillRow(row, size_t(part.right - part.left + 1), color);
	}
}

void Canvas::Fill(const IntRect& area, uint32 color)
{
	Writer(pixels, width, clip).Fill(area, color);
}

void Canvas::FillEllipse(BRect rect, uint32 color)
{
	const IntRect area = PixelRect(rect);
	if (area.IsEmpty())
		return;
	if (area.Width() > EllipseStamp::kLargest || area.Height() > EllipseStamp::kLargest) {
		FillLargeEllipse(area, color);
		return;
	}
	const EllipseStamp& stamp = EllipseStamp::Of(area.Width(), area.Height());
	// Nearly every particle lies wholly inside the clip.
	if (area.left >= clip.left && area.right <= clip.right && area.top >= clip.top
		&& area.bottom <= clip.bottom) {
		Written(stamp.FillInside(pixels, width, area, color));
		return;
	}
	Writer writer(pixels, width, clip);
	stamp.Fill(writer, area, color);
	Written(writer.Touched());
}

void Canvas::FillLargeEllipse(const IntRect& area, uint32 color)
{
	Writer writer(pixels, width, clip);
	RoundShape(area, INFINITY, INFINITY).Fill(writer, color);
	Written(writer.Touched());
}

void Canvas::FillRoundRect(BRect rect, float xRadius, float yRadius, uint32 color)
{
	Writer writer(pixels, width, clip);
	RoundShape(PixelRect(rect), xRadius, yRadius).Fill(writer, color);
	Written(writer.Touched());
}

void Canvas::StrokeEllipse(BRect rect, uint32 color, int32 pen)
{
	Writer writer(pixels, width, clip);
	RoundShape(PixelRect(rect), INFINITY, INFINITY).Stroke(writer, color, PenOf(pen));
	Written(writer.Touched());
}

void Canvas::StrokeRoundRect(BRect rect, float xRadius, float yRadius, uint32 color, int32 pen)
{
	Writer writer(pixels, width, clip);
	RoundShape(PixelRect(rect), xRadius, yRadius).Stroke(writer, color, PenOf(pen));
	Written(writer.Touched());
}

void Canvas::FillTriangle(BPoint a, BPoint b, BPoint c, uint32 color)
{
	int64 xs[3], ys[3];
	const BPoint corners[3] = {a, b, c};
	for (int i = 0; i < 3; i++)
		if (!ToPixel(corners[i].x, &xs[i]) || !ToPixel(corners[i].y, &ys[i]))
			return;
	const int64 top = std::max<int64>(*std::min_element(ys, ys + 3), clip.top);
	const int64 bottom = std::min<int64>(*std::max_element(ys, ys + 3), clip.bottom);
	Writer writer(pixels, width, clip);
	// Row by row, the span runs between the edges' crossings of the row's centre line, both ends
	// included; computed exactly in integers so shared edges meet without gaps.
	for (int64 y = top; y <= bottom; y++) {
		int64 first = INT64_MAX;
		int64 last = INT64_MIN;
		for (int i = 0; i < 3; i++) {
			int j = (i + 1) % 3;
			int64 x0 = xs[i], y0 = ys[i], x1 = xs[j], y1 = ys[j];
			if (y0 > y1) {
				std::swap(x0, x1);
				std::swap(y0, y1);
			}
			if (y < y0 || y > y1)
				continue;
			if (y0 == y1) {
				first = std::min({first, x0, x1});
				last = std::max({last, x0, x1});
				continue;
			}
			int64 numerator = x0 * (y1 - y0) + (y - y0) * (x1 - x0);
			first = std::min(first, CeilDiv(numerator, y1 - y0));
			last = std::max(last, FloorDiv(numerator, y1 - y0));
		}
		writer.Fill(y, first, last, color);
	}
	Written(writer.Touched());
}

void Canvas::StrokeLine(BPoint from, BPoint to, uint32 color, int32 pen)
{
	pen = PenOf(pen);
	int64 x0, y0, x1, y1;
	if (!ToPixel(from.x, &x0) || !ToPixel(from.y, &y0) || !ToPixel(to.x, &x1)
		|| !ToPixel(to.y, &y1))
		return;
	// Step along the longer axis, but only across the clip, so a line from far away costs no
	// more than one across the buffer. Each step rounds the other axis exactly.
	bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
	if (steep) {
		std::swap(x0, y0);
		std::swap(x1, y1);
	}
	if (x0 > x1) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	// A pen wider than a pixel reaches the clip from steps before it.
	int64 low = (steep ? clip.top : clip.left) - (pen - 1);
	int64 high = steep ? clip.bottom : clip.right;
	const int64 dx = x1 - x0, dy = y1 - y0;
	Writer writer(pixels, width, clip);
	for (int64 major = std::max(x0, low); major <= std::min(x1, high); major++) {
		const int64 minor = dx == 0 ? y0 : y0 + FloorDiv(2 * (major - x0) * dy + dx, 2 * dx);
		const int64 x = steep ? minor : major, y = steep ? major : minor;
		if (pen == 1)
			writer.Set(x, y, color);
		else
			for (int64 row = y; row < y + pen; row++)
				writer.Fill(row, x, x + pen - 1, color);
	}
	Written(writer.Touched());
}

void Canvas::StrokeRect(BRect rect, uint32 color, int32 pen)
{
	IntRect area = PixelRect(rect);
	if (area.IsEmpty())
		return;
	const int32 inset = PenOf(pen) - 1;
	Writer writer(pixels, width, clip);
	writer.Fill(IntRect{area.left, area.top, area.right, area.top + inset}, color);
	writer.Fill(IntRect{area.left, area.bottom - inset, area.right, area.bottom}, color);
	writer.Fill(IntRect{area.left, area.top, area.left + inset, area.bottom}, color);
	writer.Fill(IntRect{area.right - inset, area.top, area.right, area.bottom}, color);
	Written(writer.Touched());
}

void Canvas::BlendMask(int32 x, int32 y, const uint8* coverage, int32 maskWidth, int32 maskHeight,
	int32 maskPitch, uint32 color)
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
		const uint8* mask = coverage + (row - y) * maskPitch + (left - x);
		uint32* out = pixels + size_t(row) * size_t(width) + size_t(left);
		for (int64 column = left; column <= right; column++, mask++, out++) {
			uint32 alpha = *mask;
			if (alpha == 0)
				continue;
			uint32 old = *out;
			auto mix = [alpha](uint32 over, uint32 under) {
				return (over * alpha + under * (255 - alpha) + 127) / 255;
			};
			*out = (mix(red, (old >> 16) & 0xff) << 16) | (mix(green, (old >> 8) & 0xff) << 8)
				| mix(blue, old & 0xff);
		}
	}
	Written(IntRect{int32(left), int32(top), int32(right), int32(bottom)});
}

const Damage& Canvas::TakeDamage(int32 cellSide)
{
	taken.Swap(damage);
	damage.Clear();
	taken.AddNew(drawn);
	drawn.Seal();
	taken.Simplify(cellSide);
	return taken;
}

void Canvas::MarkDirty(const IntRect& area)
{
	Written(area.Intersect(IntRect{0, 0, width - 1, height - 1}));
}

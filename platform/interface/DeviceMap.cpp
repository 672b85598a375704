/*
 * Shifts logical coordinates, finds the whole pixels they cover and only then multiplies by the
 * scale, so block edges fall on exact device pixels.
 */
#include <interface/DeviceMap.h>

#include <graphics/Canvas.h>

#include <algorithm>
#include <cmath>

IntRect DeviceMap::Pixels(BRect rect) const
{
	const IntRect logical = Canvas::PixelsOf(rect.OffsetByCopy(shift.x, shift.y));
	if (scale == 1 || logical.IsEmpty())
		return logical;
	// Far coordinates are saturated well within what a block's edges can reach.
	auto device = [this](int32 pixel, int32 end) {
		// At scale 2, pixels 3 to 5 become 6 to 11: the end edge adds scale - 1 to reach its
		// block's last pixel.
		const int64 edge = int64(pixel) * scale + end * (scale - 1);
		return int32(std::clamp<int64>(edge, INT32_MIN, INT32_MAX));
	};
	return IntRect{device(logical.left, 0), device(logical.top, 0), device(logical.right, 1),
		device(logical.bottom, 1)};
}

BRect DeviceMap::ScaledArea(BRect rect) const
{
	const IntRect pixels = Pixels(rect);
	return BRect(float(pixels.left), float(pixels.top), float(pixels.right), float(pixels.bottom));
}

BPoint DeviceMap::ScaledPixel(BPoint point) const
{
	const IntRect pixels = Pixels(BRect(point, point));
	if (pixels.IsEmpty())
		return BPoint(NAN, NAN);
	return BPoint(float(pixels.left), float(pixels.top));
}

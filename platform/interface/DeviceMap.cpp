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
		const int64 edge = int64(pixel) * scale + end * (scale - 1);
		return int32(std::clamp<int64>(edge, INT32_MIN, INT32_MAX));
	};
	return IntRect{device(logical.left, 0), device(logical.top, 0), device(logical.right, 1),
		device(logical.bottom, 1)};
}

BRect DeviceMap::Area(BRect rect) const
{
	if (scale == 1)
		return rect.OffsetByCopy(shift.x, shift.y);
	const IntRect pixels = Pixels(rect);
	return BRect(float(pixels.left), float(pixels.top), float(pixels.right), float(pixels.bottom));
}

BPoint DeviceMap::Pixel(BPoint point) const
{
	if (scale == 1)
		return point + shift;
	const IntRect pixels = Pixels(BRect(point, point));
	if (pixels.IsEmpty())
		return BPoint(NAN, NAN);
	return BPoint(float(pixels.left), float(pixels.top));
}

BPoint DeviceMap::Point(BPoint point) const
{
	const BPoint shifted = point + shift;
	return BPoint(shifted.x * float(scale), shifted.y * float(scale));
}

void DeviceMap::Triangle(const BPoint (&logical)[3], BPoint (&device)[3]) const
{
	if (scale == 1) {
		for (int i = 0; i < 3; i++)
			device[i] = logical[i] + shift;
		return;
	}
	IntRect pixels[3];
	int64 sumX = 0, sumY = 0;  // three times the middle
	for (int i = 0; i < 3; i++) {
		pixels[i] = Canvas::PixelsOf(BRect(logical[i] + shift, logical[i] + shift));
		if (pixels[i].IsEmpty()) {
			device[0] = device[1] = device[2] = BPoint(NAN, NAN);
			return;
		}
		sumX += pixels[i].left;
		sumY += pixels[i].top;
	}
	// A block's middle lies between device pixels when the scale is even: the canvas rounds it.
	auto corner = [this](int32 pixel, int64 sum) {
		const int64 thrice = int64(pixel) * 3;
		const double inside = thrice < sum ? 0 : thrice > sum ? scale - 1 : (scale - 1) / 2.0;
		return float(double(pixel) * scale + inside);
	};
	for (int i = 0; i < 3; i++)
		device[i] = BPoint(corner(pixels[i].left, sumX), corner(pixels[i].top, sumY));
}

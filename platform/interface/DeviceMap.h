#pragma once

#include <graphics/IntRect.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>
#include <support/SupportDefs.h>

// Where the logical coordinates of views land on a window's canvas of device pixels: shifted to
// the canvas's origin, then each logical pixel an exact scale x scale block of device pixels.
// Rectangles keep the logical pixels they cover, so fills stay exact blocks; the canvas draws
// the finer shapes (curves, slanted edges, glyphs) at device resolution. At a scale of 1 every
// coordinate is only shifted, exactly as the canvas would take it.
class DeviceMap {
public:
	DeviceMap() = default;
	DeviceMap(BPoint shift, int32 scale) : shift(shift), scale(scale) {}

	int32 Scale() const { return scale; }
	// The device pixels of the logical pixels the rectangle covers; empty for none.
	IntRect Pixels(BRect rect) const;
	// The same as a rectangle of the canvas: its corner pixels are the blocks' outer ones.
	// Inline at a scale of 1, where a frame of many particles takes one each.
	BRect Area(BRect rect) const
	{
		return scale == 1 ? rect.OffsetByCopy(shift.x, shift.y) : ScaledArea(rect);
	}
	float Length(float length) const { return length * float(scale); }
	// The top left device pixel of the point's logical pixel: where a pen of `scale` device
	// pixels square covers that logical pixel.
	BPoint Pixel(BPoint point) const { return scale == 1 ? point + shift : ScaledPixel(point); }
	// The middle of the point's block (between device pixels at an even scale, where the
	// canvas rounds it down and right): a triangle's corner, so that a triangle is the same
	// shape as at a scale of 1, and triangles that share an edge share it exactly.
	BPoint Middle(BPoint point) const
	{
		const BPoint pixel = Pixel(point);
		const float inside = float(scale - 1) / 2;
		return BPoint(pixel.x + inside, pixel.y + inside);
	}
	// A point on the finer grid, where text's baseline begins.
	BPoint Point(BPoint point) const
	{
		const BPoint shifted = point + shift;
		return BPoint(shifted.x * float(scale), shifted.y * float(scale));
	}

private:
	BRect ScaledArea(BRect rect) const;
	BPoint ScaledPixel(BPoint point) const;

	BPoint shift;
	int32 scale = 1;
};

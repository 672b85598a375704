#pragma once

#include <interface/Point.h>
#include <interface/Rect.h>
#include <support/SupportDefs.h>

#include <vector>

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

// The software rasterizer: a 32-bit 0x00RRGGBB pixel buffer, row after row with no padding.
// Shapes take canvas coordinates as floats with inclusive edges, like BRect; coordinates far
// outside the buffer (a particle wrapped to 4.29e9) are clipped without integer overflow.
// Nothing here allocates except Resize.
class Canvas {
public:
	Canvas() = default;
	Canvas(int32 width, int32 height);

	// New pixels are black; pixels inside both sizes keep their values.
	void Resize(int32 width, int32 height);
	int32 Width() const { return width; }
	int32 Height() const { return height; }
	uint32* Pixels() { return pixels.data(); }
	const uint32* Pixels() const { return pixels.data(); }
	uint32 PixelAt(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

	// Every drawing operation writes only inside the clip (and the buffer).
	void SetClip(const IntRect& clip);
	void ResetClip();
	IntRect Clip() const { return clip; }

	// The pixels FillRect(rect) covers before clipping: edges rounded to the nearest pixel and
	// saturated far outside any buffer; empty when an edge is NaN.
	static IntRect PixelsOf(BRect rect);

	void FillRect(BRect rect, uint32 color);
	// A pixel of an ellipse or a round corner is filled when its centre lies inside the outline
	// a quarter pixel within the outer edges of the rectangle's pixels: a 1x1 ellipse is its
	// pixel, 2x2 all four, 3x3 a plus. Radii are clamped to half the rectangle; 0 keeps a corner
	// square.
	void FillEllipse(BRect rect, uint32 color);
	// Every pixel whose centre lies in the closed triangle of the corners (rounded to pixels), so
	// triangles that share an edge leave no gap.
	void FillTriangle(BPoint a, BPoint b, BPoint c, uint32 color);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, uint32 color);
	void StrokeLine(BPoint from, BPoint to, uint32 color);
	void StrokeRect(BRect rect, uint32 color);
	void StrokeEllipse(BRect rect, uint32 color);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, uint32 color);
	// Blends `color` over the canvas by an 8-bit coverage mask (glyphs, anti-aliased edges).
	void BlendMask(int32 x, int32 y, const uint8* coverage, int32 maskWidth, int32 maskHeight,
		int32 maskPitch, uint32 color);

	// The union of everything written since the last TakeDirty; presenters push only this.
	IntRect TakeDirty();
	IntRect Dirty() const { return dirty; }
	void MarkDirty(const IntRect& area);

private:
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;
	IntRect clip;
	IntRect dirty;
};

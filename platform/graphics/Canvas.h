#pragma once

#include <graphics/Damage.h>
#include <graphics/IntRect.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>
#include <support/SupportDefs.h>

#include <vector>

// The software rasterizer: a 32-bit 0x00RRGGBB pixel buffer, row after row with no padding.
// Shapes take canvas coordinates as floats with inclusive edges, like BRect; coordinates far
// outside the buffer (a particle wrapped to 4.29e9) are clipped without integer overflow.
// The canvas keeps the damage, what was written since the last take, at the size of what was
// drawn, so that presenters push only that; and what was drawn since it was last filled whole
// with one colour, so that filling it whole with that colour again (clearing a frame) writes
// only that.
// The pixels are the canvas's own, or memory handed to it (the image a window is shown from).
// Nothing here allocates except Resize, UseMemory and the first writes.
class Canvas {
public:
	Canvas() = default;
	Canvas(int32 width, int32 height);
	Canvas(const Canvas& other);
	Canvas& operator=(const Canvas& other);

	// New pixels are black; pixels inside both sizes keep their values.
	void Resize(int32 width, int32 height);
	// As Resize, but into `memory` of width x height pixels, which the caller keeps alive while
	// the canvas draws into it (until the next Resize or UseMemory).
	void UseMemory(uint32* memory, int32 width, int32 height);
	int32 Width() const { return width; }
	int32 Height() const { return height; }
	// Writing through these pixels is unseen by the damage, so handing them out counts every
	// pixel as written.
	uint32* Pixels();
	const uint32* Pixels() const { return pixels; }
	uint32 PixelAt(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

	// Every drawing operation writes only inside the clip (and the buffer).
	void SetClip(const IntRect& clip);
	void ResetClip();
	IntRect Clip() const { return clip; }

	// The pixels FillRect(rect) covers before clipping: edges rounded to the nearest pixel and
	// saturated far outside any buffer; empty when an edge is NaN.
	static IntRect PixelsOf(BRect rect);

	// Filling the whole canvas with the colour it was last filled whole with writes only what
	// was drawn since.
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
	// Strokes are `pen` pixels wide (1 up; less counts as 1). A line is swept by a square of
	// pen x pen pixels whose top left pixel steps along it; an outline is every pixel of the
	// filled shape within `pen` pixels, along its row or its column, of one outside the shape.
	void StrokeLine(BPoint from, BPoint to, uint32 color, int32 pen = 1);
	void StrokeRect(BRect rect, uint32 color, int32 pen = 1);
	void StrokeEllipse(BRect rect, uint32 color, int32 pen = 1);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, uint32 color, int32 pen = 1);
	// Covers the canvas with `source` drawn `scale` times larger: each source pixel an exact
	// scale x scale block from the top left, the blocks cut at the right and bottom edges. Pixels
	// beyond the magnified source are left as they were.
	void Magnify(const Canvas& source, int32 scale);
	// The same for the pixels of `area` of the source alone.
	void Magnify(const Canvas& source, int32 scale, const IntRect& area);
	// Blends `color` over the canvas by an 8-bit coverage mask (glyphs, anti-aliased edges).
	void BlendMask(int32 x, int32 y, const uint8* coverage, int32 maskWidth, int32 maskHeight,
		int32 maskPitch, uint32 color);

	// What was written since the last take, in bands of cells of `cellSide` pixels a side
	// (Damage::Simplify); either take starts afresh. Valid until the next take.
	const Damage& TakeDamage(int32 cellSide = Damage::kCellSide);
	// The union of the same.
	IntRect TakeDirty() { return TakeDamage().Bounds(); }
	IntRect Dirty() const { return damage.Bounds().Union(drawn.NewBounds()); }
	// Counts `area` as written with anything.
	void MarkDirty(const IntRect& area);

private:
	void Written(const IntRect& area);
	// Out of FillEllipse's way, which draws the particles from stamps.
	void FillLargeEllipse(const IntRect& area, uint32 color);
	void Fill(const IntRect& area, uint32 color);
	// Fills each of `parts`, all inside the canvas, whatever the clip.
	void Refill(const Damage& parts, uint32 color);

	int32 width = 0;
	int32 height = 0;
	uint32* pixels = nullptr;  // `owned`, or memory handed in
	std::vector<uint32> owned;
	IntRect clip;
	Damage damage;
	Damage taken;
	// While `filled`, every pixel outside `drawn` is `fillColor`; what `drawn` gained since its
	// seal is damage too.
	bool filled = false;
	uint32 fillColor = 0;
	Damage drawn;
};

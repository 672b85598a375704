#pragma once

#include <graphics/IntRect.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>
#include <support/SupportDefs.h>

#include <algorithm>
#include <vector>

// The software rasterizer: a 32-bit 0x00RRGGBB pixel buffer, row after row with no padding.
// Shapes take canvas coordinates as floats with inclusive edges, like BRect; coordinates far
// outside the buffer (a particle wrapped to 4.29e9) are clipped without integer overflow.
// The canvas keeps, per tile of kTileWidth x kTileHeight pixels, the colour the tile holds outside
// the bounds of what was drawn on it, and whether it changed since the last take: clearing a
// frame rewrites only what was drawn since it was clear, and presenters copy only the tiles that
// changed.
// Nothing here allocates except Resize and the first takes of changed tiles.
class Canvas {
public:
	Canvas() = default;
	Canvas(int32 width, int32 height);

	// New pixels are black; pixels inside both sizes keep their values.
	void Resize(int32 width, int32 height);
	int32 Width() const { return width; }
	int32 Height() const { return height; }
	static constexpr int32 kTileWidth = 64;
	static constexpr int32 kTileHeight = 16;
	// Writing through these pixels is unseen by the tiles, so handing them out counts every
	// tile as changed.
	uint32* Pixels();
	const uint32* Pixels() const { return pixels.data(); }
	uint32 PixelAt(int32 x, int32 y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }

	// Every drawing operation writes only inside the clip (and the buffer).
	void SetClip(const IntRect& clip);
	void ResetClip();
	IntRect Clip() const { return clip; }

	// The pixels FillRect(rect) covers before clipping: edges rounded to the nearest pixel and
	// saturated far outside any buffer; empty when an edge is NaN.
	static IntRect PixelsOf(BRect rect);

	// Tiles it covers whole that already hold `color` alone are left untouched.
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
	// Covers the canvas with `source` drawn `scale` times larger: each source pixel an exact
	// scale x scale block from the top left, the blocks cut at the right and bottom edges. Pixels
	// beyond the magnified source are left as they were.
	void Magnify(const Canvas& source, int32 scale);
	// Blends `color` over the canvas by an 8-bit coverage mask (glyphs, anti-aliased edges).
	void BlendMask(int32 x, int32 y, const uint8* coverage, int32 maskWidth, int32 maskHeight,
		int32 maskPitch, uint32 color);

	// The union of everything written since the last take; either take starts afresh.
	IntRect TakeDirty();
	IntRect Dirty() const { return dirty; }
	// The tiles written since the last take, neighbours in a row of tiles joined into one
	// rectangle, top to bottom and left to right. Valid until the next call.
	const std::vector<IntRect>& TakeChangedTiles();
	// Counts `area` as written with anything.
	void MarkDirty(const IntRect& area);

private:
	struct Tile {
		uint32 color = 0;
		// Every pixel of the tile outside this part of the canvas is `color`; empty when all
		// are. A new tile knows nothing.
		IntRect marked{0, 0, INT32_MAX, INT32_MAX};
		bool changed = true;
	};

	Tile& TileAt(int32 column, int32 row)
	{
		return tiles[size_t(row) * size_t(tileColumns) + size_t(column)];
	}
	IntRect TileArea(int32 column, int32 row) const
	{
		return IntRect{column * kTileWidth, row * kTileHeight,
			std::min(width - 1, column * kTileWidth + kTileWidth - 1),
			std::min(height - 1, row * kTileHeight + kTileHeight - 1)};
	}
	void MarkWritten(const IntRect& area);

	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;
	int32 tileColumns = 0;
	int32 tileRows = 0;
	std::vector<Tile> tiles;
	std::vector<IntRect> changedTiles;
	IntRect clip;
	IntRect dirty;
};

#pragma once

#include <graphics/IntRect.h>
#include <support/SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

// The bytes that take a terminal from the frame it shows to the next, two pixels a cell, the
// upper over the lower. Only the cells that changed are written, and in few bytes: in the
// shorter of two orders, row by row or the cells of each colour together, either taking the
// other cells of a colour just set first where they are near; the cursor goes by the shortest
// of the absolute, relative and one-row moves, writing again the cells on its way where that is
// shorter; a colour is sent only when it changes; and each cell is drawn with whichever of the
// upper half block, the lower half block, the full block and the space needs the fewest colour
// changes.
class TerminalEncoder {
public:
	// 24-bit colour, the 256-colour palette's 6x6x6 cube and grey ramp, or the first 16 or 8
	// of the ANSI colours.
	enum class Colours { direct, palette, ansi16, ansi8 };

	explicit TerminalEncoder(Colours colours);

	// Appends to `out` what turns the terminal into `pixels` (`width` x `height`, 0x00RRGGBB),
	// reading only the pixels of `area`. When the terminal's cells are unknown (the first frame,
	// a new size, after Forget) the screen is cleared and every cell written.
	void Encode(const uint32* pixels, int32 width, int32 height, IntRect area, std::string* out);
	// The terminal no longer shows what was written; the next frame is written whole.
	void Forget() { valid = false; }

	// The palette entry nearest to `colour`; black is the cube's black, 16.
	static uint8 PaletteIndex(uint32 colour);
	// The nearest of the first `count` (8 or 16) ANSI colours, as xterm shows them.
	static uint8 AnsiIndex(uint32 colour, int count);

private:
	// A cell's colours as the terminal is told them: 0x00RRGGBB, or a palette or ANSI index.
	struct Cell {
		uint32 top = 0;
		uint32 bottom = 0;
		bool operator==(const Cell& other) const = default;
	};
	// A changed cell, with the colours it needs as its sort key.
	struct Change {
		uint64 colours;
		int32 row;
		int32 column;
		bool operator<(const Change& other) const;
	};
	// One way to draw a cell: a character and the colours it needs (kAny where either will do).
	struct Choice {
		std::string_view glyph;
		uint32 foreground;
		uint32 background;
	};

	uint32 TerminalColour(uint32 pixel) const;
	uint64 ColoursKey(const Cell& cell) const;
	Choice Cheapest(const Cell& cell) const;
	size_t ColoursCost(const Choice& choice) const;
	// Writes the changes in `order`, but uses each colour that is set first on the cells that
	// need it wherever they are cheaper to reach than the next in order.
	void Emit(const std::vector<Change>& order, std::string* out);
	// The bytes that the change would take next.
	size_t Cost(const Change& change);
	size_t Index(const Change& change) const  // in `written` and `pending`
	{
		return size_t(change.row) * size_t(columns) + size_t(change.column);
	}
	// Takes the cursor to the cell by the fewest bytes, and returns how many; with a null `out`,
	// only counts them.
	size_t MoveTo(int32 row, int32 column, std::string* out);
	size_t MoveAbsolute(int32 row, int32 column, size_t size, std::string* out);  // of `size`
	// Writes the cell under the cursor, which steps on.
	void Put(int32 row, int32 column, std::string* out);
	void AppendColour(char layer, uint32 colour, std::string* out) const;

	Colours colours;
	uint32 black;                   // the terminal colour of black
	std::vector<Cell> written;      // what each cell shows, when `valid`
	std::vector<bool> pending;      // changed cells this frame has yet to write
	std::vector<Change> changes;    // in rows
	std::vector<Change> byColours;  // the same, by the colours they need
	std::string inRows;             // the frame in each order, kept to avoid allocating
	std::string inColours;
	int32 columns = 0;
	int32 rows = 0;
	bool valid = false;
	// The terminal's colours and cursor as this frame has left them. A frame assumes nothing of
	// them, so that a stray write between frames spoils no more than the cells it touched.
	uint32 foreground = 0;
	uint32 background = 0;
	int32 cursorRow = -1;
	int32 cursorColumn = -1;
};

#pragma once

#include <support/SupportDefs.h>

#include <string>
#include <string_view>
#include <vector>

// A terminal of the tests' own: it takes what a program writes and keeps what each cell shows.
// It knows the cursor moves, the screen erase, the colour escapes and the block characters that
// the terminal display writes, and the forms tmux's capture-pane -e writes them in; anything
// else, and any write that would scroll, is noted in Errors.
class TerminalModel {
public:
	// Colours as cells keep them: 0x00RRGGBB, a palette index (the 16 ANSI colours are its first
	// 16), or the terminal's default.
	static constexpr uint32 kPalette = 0x1000000;  // | the index
	static constexpr uint32 kDefault = 0x2000000;

	TerminalModel(int32 columns, int32 rows);

	void Feed(std::string_view bytes);
	// Reads tmux's `capture-pane -p -e -N` into the cells, one line a row.
	void FeedCapture(const std::string& capture);

	// The colours of the upper and the lower half of a cell.
	uint32 Top(int32 column, int32 row) const;
	uint32 Bottom(int32 column, int32 row) const;
	// How many cells were written since the last call.
	int32 TakeWritten();
	const std::string& Errors() const { return errors; }

private:
	enum class Glyph { space, upperHalf, lowerHalf, fullBlock };
	struct Cell {
		Glyph glyph = Glyph::space;
		uint32 foreground = kDefault;
		uint32 background = kDefault;
	};

	void Control(char byte);
	// Returns how many bytes the escape sequence at the start of `bytes` takes.
	size_t Escape(std::string_view bytes);
	void Csi(char final, const std::vector<int32>& parameters, bool privateMode);
	void Colours(const std::vector<int32>& parameters);
	void Put(Glyph glyph);
	void Error(const std::string& what);
	const Cell& At(int32 column, int32 row) const;

	int32 columns;
	int32 rows;
	std::vector<Cell> cells;
	int32 row = 0;
	int32 column = 0;
	bool wrapPending = false;  // written in the last column: the next character wraps
	uint32 foreground = kDefault;
	uint32 background = kDefault;
	int32 written = 0;
	std::string errors;
};

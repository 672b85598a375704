/*
 * Interprets terminal output and keeps the grid of cells it would leave on the screen, from which
 * the colours of each cell's upper and lower half can be read. Feed splits the bytes into escape
 * sequences, control characters and the few glyphs it knows; these move the cursor, set the
 * current colours or store a cell in those colours. Cursor, colours and a pending wrap last from
 * one call to the next, so frames can be fed in turn, but a sequence must arrive whole. Unknown
 * input and moves that would scroll are noted as errors, and reading goes on.
 */
#include "TerminalModel.h"

#include <algorithm>
#include <utility>

TerminalModel::TerminalModel(int32 columns, int32 rows)
	: columns(columns), rows(rows), cells(size_t(columns) * size_t(rows))
{
}

void TerminalModel::Feed(std::string_view bytes)
{
	static const struct {
		std::string_view bytes;
		Glyph glyph;
	} glyphs[] = {
		{" ", Glyph::space},
		{"\xe2\x96\x80", Glyph::upperHalf},
		{"\xe2\x96\x84", Glyph::lowerHalf},
		{"\xe2\x96\x88", Glyph::fullBlock},
	};
	while (!bytes.empty()) {
		if (bytes[0] == '\x1b') {
			// Escape always returns at least 1, so the loop comes to an end even on malformed
			// input.
			bytes.remove_prefix(Escape(bytes));
			continue;
		}
		// Without the cast, the bytes of a UTF-8 character would be negative where char is signed
		// and be taken for controls.
		if (uint8(bytes[0]) < 0x20) {
			Control(bytes[0]);
			bytes.remove_prefix(1);
			continue;
		}
		bool known = false;
		for (const auto& [text, glyph] : glyphs) {
			if (bytes.starts_with(text)) {
				Put(glyph);
				bytes.remove_prefix(text.size());
				known = true;
				break;
			}
		}
		if (!known) {
			Error("the character '" + std::string(1, bytes[0]) + "'");
			bytes.remove_prefix(1);
		}
	}
}

// Reads a screen captured as lines of text. The cursor is set to the start of each line here, so a
// line of full width does not wrap into the next; colours carry over between lines, and lines past
// the last row are ignored.
void TerminalModel::FeedCapture(const std::string& capture)
{
	int32 line = 0;
	for (size_t start = 0; start < capture.size() && line < rows; line++) {
		size_t end = capture.find('\n', start);
		if (end == std::string::npos)
			end = capture.size();
		row = line;
		column = 0;
		wrapPending = false;
		Feed(std::string_view(capture).substr(start, end - start));
		start = end + 1;
	}
}

// A glyph that fills the upper half shows the foreground there; a space or a lower half block
// leaves the background.
uint32 TerminalModel::Top(int32 column, int32 row) const
{
	const Cell& cell = At(column, row);
	return cell.glyph == Glyph::upperHalf || cell.glyph == Glyph::fullBlock ? cell.foreground
																			: cell.background;
}

uint32 TerminalModel::Bottom(int32 column, int32 row) const
{
	const Cell& cell = At(column, row);
	return cell.glyph == Glyph::lowerHalf || cell.glyph == Glyph::fullBlock ? cell.foreground
																			: cell.background;
}

// The cells written since the last call, counting a cell again each time it is written; an erase
// does not count.
int32 TerminalModel::TakeWritten()
{
	return std::exchange(written, 0);
}

void TerminalModel::Control(char byte)
{
	wrapPending = false;
	switch (byte) {
	case '\r':
		column = 0;
		break;
	case '\b':
		column = std::max(column - 1, 0);
		break;
	case '\n':
		if (row + 1 == rows)
			Error("a line feed on the last row, which scrolls");
		row = std::min(row + 1, rows - 1);
		break;
	default:
		Error("the control character " + std::to_string(int(byte)));
	}
}

size_t TerminalModel::Escape(std::string_view bytes)
{
	if (bytes.size() >= 2 && (bytes[1] == 'D' || bytes[1] == 'M' || bytes[1] == 'E')) {
		// Index, reverse index and next line; none may scroll here.
		wrapPending = false;
		if ((bytes[1] == 'M' && row == 0) || (bytes[1] != 'M' && row + 1 == rows))
			Error(std::string("ESC ") + bytes[1] + " at the screen's edge, which scrolls");
		row = std::clamp(row + (bytes[1] == 'M' ? -1 : 1), 0, rows - 1);
		if (bytes[1] == 'E')
			column = 0;
		return 2;
	}
	if (bytes.size() < 2 || bytes[1] != '[') {
		Error("an escape that is not a control sequence");
		return 1;
	}
	size_t at = 2;
	const bool privateMode = at < bytes.size() && bytes[at] == '?';
	if (privateMode)
		at++;
	std::vector<int32> parameters;
	std::string number;
	for (; at < bytes.size(); at++) {
		const char byte = bytes[at];
		if (byte >= '0' && byte <= '9') {
			number += byte;
		} else if (byte == ';') {
			// A parameter left out becomes -1, so that it keeps its place: ";5" gives -1 and 5.
			parameters.push_back(number.empty() ? -1 : std::stoi(number));
			number.clear();
		} else if (byte >= 0x40 && byte <= 0x7e) {
			// With no digits and no semicolon the list stays empty, which Colours takes as a
			// reset.
			if (!number.empty() || !parameters.empty())
				parameters.push_back(number.empty() ? -1 : std::stoi(number));
			Csi(byte, parameters, privateMode);
			return at + 1;
		} else {
			break;
		}
	}
	Error("an unfinished control sequence");
	// The byte that broke the sequence is not skipped; Feed reads it next as ordinary input.
	return at;
}

void TerminalModel::Csi(char final, const std::vector<int32>& parameters, bool privateMode)
{
	// A parameter left out (-1) or 0 counts as 1 for moves.
	auto count = [&parameters](size_t index) {
		return index < parameters.size() && parameters[index] > 0 ? parameters[index] : 1;
	};
	if (privateMode) {
		if ((final != 'h' && final != 'l') || parameters.size() != 1
			|| (parameters[0] != 25 && parameters[0] != 1049))
			Error(std::string("the private mode sequence ") + final);
		return;
	}
	// Setting colours leaves a pending wrap in place; the other sequences that get here cancel it.
	if (final != 'm')
		wrapPending = false;
	switch (final) {
	case 'H':
		// Positions count from 1 in the sequence and from 0 here, and one past the edge is put on
		// it: "2;3" is row 1, column 2.
		row = std::min(count(0), rows) - 1;
		column = std::min(count(1), columns) - 1;
		break;
	case 'G':
		column = std::min(count(0), columns) - 1;
		break;
	case 'A':
		row = std::max(row - count(0), 0);
		break;
	case 'B':
		row = std::min(row + count(0), rows - 1);
		break;
	case 'C':
		column = std::min(column + count(0), columns - 1);
		break;
	case 'D':
		column = std::max(column - count(0), 0);
		break;
	case 'J':
		if (parameters.size() != 1 || parameters[0] != 2)
			Error("an erase other than the whole screen");
		// Erased cells take the current colours, and the cursor stays where it is.
		std::fill(cells.begin(), cells.end(), Cell{Glyph::space, foreground, background});
		break;
	case 'm':
		Colours(parameters);
		break;
	default:
		Error(std::string("the control sequence ") + final);
	}
}

void TerminalModel::Colours(const std::vector<int32>& parameters)
{
	if (parameters.empty()) {
		foreground = background = kDefault;
		return;
	}
	for (size_t i = 0; i < parameters.size(); i++) {
		const int32 code = parameters[i];
		if (code == 0 || code == -1) {
			foreground = background = kDefault;
		} else if (code == 39) {
			foreground = kDefault;
		} else if (code == 49) {
			background = kDefault;
		} else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
			// The bright codes follow the first eight entries: 31 is entry 1 and 91 is entry 9.
			foreground = kPalette | uint32(code >= 90 ? code - 90 + 8 : code - 30);
		} else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
			background = kPalette | uint32(code >= 100 ? code - 100 + 8 : code - 40);
		} else if ((code == 38 || code == 48) && i + 1 < parameters.size()) {
			uint32& colour = code == 38 ? foreground : background;
			if (parameters[i + 1] == 2 && i + 4 < parameters.size()) {
				colour = uint32(parameters[i + 2]) << 16 | uint32(parameters[i + 3]) << 8
					| uint32(parameters[i + 4]);
				// Skips the parameters just used; the loop's own step passes the code itself. In
				// 38;2;1;2;3;48 the index goes from 0 to 4, then to 5, the 48.
				i += 4;
			} else if (parameters[i + 1] == 5 && i + 2 < parameters.size()) {
				colour = kPalette | uint32(parameters[i + 2]);
				i += 2;
			} else {
				Error("a colour that is neither 24-bit nor a palette index");
				// The rest is dropped, as it is unknown how many of the parameters belong to this
				// colour.
				return;
			}
		} else {
			Error("the attribute " + std::to_string(code));
		}
	}
}

void TerminalModel::Put(Glyph glyph)
{
	if (wrapPending) {
		wrapPending = false;
		column = 0;
		if (row + 1 == rows)
			Error("a character past the last cell, which scrolls");
		row = std::min(row + 1, rows - 1);
	}
	cells[size_t(row) * size_t(columns) + size_t(column)] = {glyph, foreground, background};
	written++;
	// After the last column the cursor stays there and the wrap waits for the next character. That
	// is how the screen's last cell can be written without scrolling.
	if (column + 1 < columns)
		column++;
	else
		wrapPending = true;
}

void TerminalModel::Error(const std::string& what)
{
	// The limit is tested before adding, so the text may end a little past it, but a stream of bad
	// bytes cannot make it grow without end.
	if (errors.size() < 1000)
		errors +=
			what + " at row " + std::to_string(row) + ", column " + std::to_string(column) + "\n";
}

// The index is not checked, so column and row must lie on the screen.
const TerminalModel::Cell& TerminalModel::At(int32 column, int32 row) const
{
	return cells[size_t(row) * size_t(columns) + size_t(column)];
}

#include <display/terminal/TerminalEncoder.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace {

// Colours no cell has: the terminal's colour is not known, or a choice takes any colour.
constexpr uint32 kUnknown = 0xffffffffu;
constexpr uint32 kAny = 0xfffffffeu;

// How many cells of the colour just set are weighed against the next one in order; a bound on
// the work when a frame has many cells of one colour.
constexpr std::ptrdiff_t kColourCellsTried = 16;

constexpr std::string_view kSpace = " ";
constexpr std::string_view kUpperHalf = "\xe2\x96\x80";  // U+2580
constexpr std::string_view kLowerHalf = "\xe2\x96\x84";  // U+2584
constexpr std::string_view kFullBlock = "\xe2\x96\x88";  // U+2588

size_t Digits(uint32 value)
{
	return value >= 100 ? 3 : value >= 10 ? 2 : 1;
}

// A cursor step "ESC[nX", its count left out where it is 1.
size_t StepSize(int32 count)
{
	return count == 1 ? 3 : 3 + Digits(uint32(count));
}

void AppendNumber(uint32 value, std::string* out)
{
	char digits[10];
	size_t count = 0;
	do {
		digits[count++] = char('0' + value % 10);
		value /= 10;
	} while (value != 0);
	while (count > 0)
		out->push_back(digits[--count]);
}

void AppendStep(int32 count, char final, std::string* out)
{
	out->append("\x1b[");
	if (count != 1)
		AppendNumber(uint32(count), out);
	out->push_back(final);
}

}  // namespace

TerminalEncoder::TerminalEncoder(Colours colours)
	: colours(colours), black(colours == Colours::palette ? PaletteIndex(0) : 0)
{
}

uint8 TerminalEncoder::AnsiIndex(uint32 colour, int count)
{
	static constexpr uint32 kAnsi[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
		0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00, 0x5c5cff, 0xff00ff, 0x00ffff,
		0xffffff};
	auto channel = [](uint32 value, int shift) { return int((value >> shift) & 0xff); };
	int nearest = 0, best = INT32_MAX;
	for (int index = 0; index < count; index++) {
		int distance = 0;
		for (int shift : {16, 8, 0}) {
			const int difference = channel(colour, shift) - channel(kAnsi[index], shift);
			distance += difference * difference;
		}
		if (distance < best) {
			best = distance;
			nearest = index;
		}
	}
	return uint8(nearest);
}

uint8 TerminalEncoder::PaletteIndex(uint32 colour)
{
	static constexpr int kLevels[6] = {0, 95, 135, 175, 215, 255};
	const int red = int((colour >> 16) & 0xff), green = int((colour >> 8) & 0xff),
			  blue = int(colour & 0xff);
	// Each channel to its nearest cube level; the levels' midpoints are 48, 115, 155, 195, 235.
	auto level = [](int value) { return value < 48 ? 0 : value < 115 ? 1 : (value - 35) / 40; };
	const int r = level(red), g = level(green), b = level(blue);
	auto distance = [&](int toRed, int toGreen, int toBlue) {
		return (red - toRed) * (red - toRed) + (green - toGreen) * (green - toGreen)
			+ (blue - toBlue) * (blue - toBlue);
	};
	const int cube = distance(kLevels[r], kLevels[g], kLevels[b]);
	// The nearest of the greys 8, 18, ..., 238 is the one nearest to the channels' mean.
	const int sum = red + green + blue;
	const int step = std::clamp((sum - 24 + 15) / 30, 0, 23);
	const int grey = 8 + 10 * step;
	if (distance(grey, grey, grey) < cube)
		return uint8(232 + step);
	return uint8(16 + 36 * r + 6 * g + b);
}

bool TerminalEncoder::Change::operator<(const Change& other) const
{
	return std::tie(colours, row, column) < std::tie(other.colours, other.row, other.column);
}

void TerminalEncoder::Encode(const uint32* pixels, int32 width, int32 height, IntRect area,
	std::string* out)
{
	const int32 cellRows = (height + 1) / 2;
	const bool whole = !valid || width != columns || cellRows != rows;
	if (whole) {
		columns = width;
		rows = cellRows;
		written.assign(size_t(columns) * size_t(rows), Cell());
		pending.assign(written.size(), false);
		area = IntRect{0, 0, width - 1, height - 1};
		out->append("\x1b[0m\x1b[2J");
	}
	valid = true;
	area = area.Intersect(IntRect{0, 0, width - 1, height - 1});
	changes.clear();
	for (int32 row = area.top / 2; row <= area.bottom / 2 && !area.IsEmpty(); row++) {
		const uint32* top = pixels + size_t(row) * 2 * size_t(width);
		// An odd last pixel row fills both halves of its cells.
		const uint32* bottom = row * 2 + 1 < height ? top + width : top;
		for (int32 column = area.left; column <= area.right; column++) {
			const Cell cell{TerminalColour(top[column]), TerminalColour(bottom[column])};
			const size_t index = size_t(row) * size_t(columns) + size_t(column);
			if (!whole && written[index] == cell)
				continue;
			written[index] = cell;
			changes.push_back({ColoursKey(cell), row, column});
		}
	}
	// Row by row suits frames of many colours, colour by colour those of few: both are tried.
	byColours.assign(changes.begin(), changes.end());
	std::sort(byColours.begin(), byColours.end());
	Emit(changes, &inRows);
	Emit(byColours, &inColours);
	const std::string* best = inColours.size() < inRows.size() ? &inColours : &inRows;
	out->append(*best);
}

void TerminalEncoder::Emit(const std::vector<Change>& order, std::string* out)
{
	out->clear();
	for (const Change& change : order)
		pending[Index(change)] = true;
	foreground = background = kUnknown;
	cursorRow = cursorColumn = -1;
	for (const Change& next : order) {
		while (pending[Index(next)]) {
			const Change* chosen = &next;
			// A colour just set is used up first where its cells are cheaper to reach: a spark
			// two pixels high often spans two rows. The cells from the row above on are tried.
			if (foreground != kUnknown && foreground != black && cursorRow >= 0) {
				const uint64 colours = uint64(1) << 48 | foreground;
				const auto first = std::lower_bound(byColours.begin(), byColours.end(),
					Change{colours, cursorRow - 1, 0});
				const auto end = first + std::min(kColourCellsTried, byColours.end() - first);
				size_t cheapest = 0;
				bool weighed = false;  // the next in order, once there is another to weigh
				for (auto other = first; other != end && other->colours == colours; ++other) {
					if (!pending[Index(*other)])
						continue;
					if (!weighed) {
						cheapest = Cost(next);
						weighed = true;
					}
					const size_t cost = Cost(*other);
					if (cost < cheapest) {
						cheapest = cost;
						chosen = &*other;
					}
				}
			}
			MoveTo(chosen->row, chosen->column, out);
			Put(chosen->row, chosen->column, out);
		}
	}
}

size_t TerminalEncoder::Cost(const Change& change)
{
	return ColoursCost(Cheapest(written[Index(change)]))
		+ MoveTo(change.row, change.column, nullptr);
}

uint32 TerminalEncoder::TerminalColour(uint32 pixel) const
{
	if (colours == Colours::direct)
		return pixel & 0xffffff;
	// Most of a frame is black, which needs no search.
	if ((pixel & 0xffffff) == 0)
		return black;
	if (colours == Colours::palette)
		return PaletteIndex(pixel);
	return AnsiIndex(pixel, colours == Colours::ansi16 ? 16 : 8);
}

uint64 TerminalEncoder::ColoursKey(const Cell& cell) const
{
	// Black cells first, then the cells that need one colour over black, then the others.
	if (cell.top == black && cell.bottom == black)
		return 0;
	if (cell.top == cell.bottom || cell.bottom == black)
		return uint64(1) << 48 | cell.top;
	if (cell.top == black)
		return uint64(1) << 48 | cell.bottom;
	return uint64(2) << 48 | uint64(cell.top) << 24 | cell.bottom;
}

TerminalEncoder::Choice TerminalEncoder::Cheapest(const Cell& cell) const
{
	Choice first{kUpperHalf, cell.top, cell.bottom}, second{kLowerHalf, cell.bottom, cell.top};
	if (cell.top == cell.bottom) {
		first = {kSpace, kAny, cell.top};
		second = {kFullBlock, cell.top, kAny};
	}
	// A background left black suits most of the cells that follow: leaving it costs a little.
	auto cost = [this](const Choice& choice) {
		const bool leavesBlack = choice.background != kAny && choice.background != background
			&& choice.background != black;
		return choice.glyph.size() + ColoursCost(choice) + (leavesBlack ? 3 : 0);
	};
	return cost(second) < cost(first) ? second : first;
}

size_t TerminalEncoder::ColoursCost(const Choice& choice) const
{
	auto cost = [this](uint32 colour) -> size_t {
		if (colours == Colours::palette)
			return 5 + Digits(colour);  // "38;5;N"
		if (colours != Colours::direct)
			return colour < 8 ? 2 : 3;  // "3N", "9N"; "4N", "10N" for the background
		return 7 + Digits(colour >> 16) + Digits((colour >> 8) & 0xff) + Digits(colour & 0xff);
	};
	const bool setForeground = choice.foreground != kAny && choice.foreground != foreground;
	const bool setBackground = choice.background != kAny && choice.background != background;
	if (!setForeground && !setBackground)
		return 0;
	// "ESC[", the parameters, ";" between two, "m".
	return 3 + (setForeground ? cost(choice.foreground) : 0)
		+ (setBackground ? cost(choice.background) : 0) + (setForeground && setBackground);
}

size_t TerminalEncoder::MoveTo(int32 row, int32 column, std::string* out)
{
	if (row == cursorRow && column == cursorColumn)
		return 0;
	const size_t absolute =
		3 + Digits(uint32(row + 1)) + (column > 0 ? 1 + Digits(uint32(column + 1)) : 0);
	if (cursorRow < 0)
		return MoveAbsolute(row, column, absolute, out);
	const int32 down = row - cursorRow, right = column - cursorColumn;
	// Down or up one row by index or reverse index, else by a step.
	const size_t vertical = down == 0 ? 0 : std::abs(down) == 1 ? 2 : StepSize(std::abs(down));
	// Across by a step, to the column, by backspaces, to the line's start, or by writing again
	// the cells on the way where they need no colour change.
	enum class Across { none, step, toColumn, backspaces, lineStart, rewrite };
	Across across = Across::none;
	size_t horizontal = 0;
	if (right != 0) {
		auto consider = [&](Across way, size_t size) {
			if (across == Across::none || size < horizontal) {
				across = way;
				horizontal = size;
			}
		};
		consider(Across::step, StepSize(std::abs(right)));
		consider(Across::toColumn, column > 0 ? 3 + Digits(uint32(column + 1)) : 3);
		if (right < 0)
			consider(Across::backspaces, size_t(-right));
		if (column == 0)
			consider(Across::lineStart, down == 1 ? 0 : 1);  // next line: ESC E does both
		if (right > 0) {
			const size_t start = size_t(row) * size_t(columns) + size_t(cursorColumn);
			size_t again = 0;
			for (int32 i = 0; i < right && again < horizontal; i++) {
				const Choice choice = Cheapest(written[start + size_t(i)]);
				again += ColoursCost(choice) == 0 ? choice.glyph.size() : horizontal;
			}
			consider(Across::rewrite, again);
		}
	}
	if (absolute <= vertical + horizontal)
		return MoveAbsolute(row, column, absolute, out);
	if (out == nullptr)
		return vertical + horizontal;
	if (across == Across::lineStart && down == 1) {
		out->append("\033E");
	} else if (down == 1 || down == -1) {
		out->append(down > 0 ? "\033D" : "\033M");
	} else if (down != 0) {
		AppendStep(std::abs(down), down > 0 ? 'B' : 'A', out);
	}
	cursorRow = row;
	switch (across) {
	case Across::none:
		break;
	case Across::step:
		AppendStep(std::abs(right), right > 0 ? 'C' : 'D', out);
		break;
	case Across::toColumn:
		AppendStep(column + 1, 'G', out);
		break;
	case Across::backspaces:
		out->append(size_t(-right), '\b');
		break;
	case Across::lineStart:
		if (down != 1)
			out->push_back('\r');
		break;
	case Across::rewrite:
		while (cursorColumn < column)
			Put(row, cursorColumn, out);
		break;
	}
	cursorColumn = column;
	return vertical + horizontal;
}

size_t TerminalEncoder::MoveAbsolute(int32 row, int32 column, size_t size, std::string* out)
{
	if (out == nullptr)
		return size;
	out->append("\x1b[");
	AppendNumber(uint32(row + 1), out);
	if (column > 0) {
		out->push_back(';');
		AppendNumber(uint32(column + 1), out);
	}
	out->push_back('H');
	cursorRow = row;
	cursorColumn = column;
	return size;
}

void TerminalEncoder::Put(int32 row, int32 column, std::string* out)
{
	const size_t index = size_t(row) * size_t(columns) + size_t(column);
	const Choice choice = Cheapest(written[index]);
	const bool setForeground = choice.foreground != kAny && choice.foreground != foreground;
	const bool setBackground = choice.background != kAny && choice.background != background;
	if (setForeground || setBackground) {
		out->append("\x1b[");
		if (setForeground)
			AppendColour('3', foreground = choice.foreground, out);
		if (setForeground && setBackground)
			out->push_back(';');
		if (setBackground)
			AppendColour('4', background = choice.background, out);
		out->push_back('m');
	}
	out->append(choice.glyph);
	pending[index] = false;
	// After the last column the cursor waits to wrap, which terminals do differently.
	cursorColumn = column + 1 < columns ? column + 1 : -1;
	cursorRow = cursorColumn < 0 ? -1 : row;
}

void TerminalEncoder::AppendColour(char layer, uint32 colour, std::string* out) const
{
	if (colours == Colours::ansi16 || colours == Colours::ansi8) {
		// The bright eight are 90 to 97 in front and 100 to 107 behind.
		if (colour >= 8)
			out->append(layer == '3' ? "9" : "10");
		else
			out->push_back(layer);
		out->push_back(char('0' + colour % 8));
		return;
	}
	out->push_back(layer);
	if (colours == Colours::palette) {
		out->append("8;5;");
		AppendNumber(colour, out);
		return;
	}
	out->append("8;2;");
	AppendNumber(colour >> 16, out);
	out->push_back(';');
	AppendNumber((colour >> 8) & 0xff, out);
	out->push_back(';');
	AppendNumber(colour & 0xff, out);
}

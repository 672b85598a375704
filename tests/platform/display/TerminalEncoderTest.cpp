// What the terminal display writes, read back by a terminal of the tests' own and by tmux: each
// frame leaves the terminal showing exactly the frame's cells and colours.
#include "TemporaryDirectory.h"
#include "TerminalModel.h"
#include "Tmux.h"

#include <display/terminal/TerminalEncoder.h>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <random>
#include <regex>

namespace {

using Colours = TerminalEncoder::Colours;

// The colour the model should hold for a pixel. In palette mode the terminal is sent only an
// index, so the comparison is with the tagged index, not with the pixel's 24 bits.
uint32 Expected(Colours colours, uint32 pixel)
{
	return colours == Colours::direct
		? pixel
		: TerminalModel::kPalette | TerminalEncoder::PaletteIndex(pixel);
}

// The cells that differ from the frame: none, else the first few as "column,row".
std::string Differences(const TerminalModel& model, Colours colours,
	const std::vector<uint32>& pixels, int32 width, int32 height)
{
	// A cell shows two pixels, one above the other. The row count is rounded up: a height of 31
	// gives 16 rows, and the last has no lower pixel, so both its halves are expected in the upper
	// one's colour.
	std::string found;
	int32 count = 0;
	for (int32 row = 0; row < (height + 1) / 2; row++) {
		for (int32 column = 0; column < width; column++) {
			const uint32 top = pixels[size_t(row * 2 * width + column)];
			const uint32 bottom =
				row * 2 + 1 < height ? pixels[size_t((row * 2 + 1) * width + column)] : top;
			if (model.Top(column, row) != Expected(colours, top)
				|| model.Bottom(column, row) != Expected(colours, bottom)) {
				// All differing cells are counted but only five are named. Each name ends in a
				// space, which is why the expected text of a test below does too.
				if (count++ < 5)
					found += std::to_string(column) + "," + std::to_string(row) + " ";
			}
		}
	}
	return count == 0 ? "" : std::to_string(count) + " cells differ: " + found;
}

// Frames that change as a screen saver's do: sparks of their own colours that move over black,
// or everything changing at once.
class Frames {
public:
	enum class Kind { sparks, fewColourSparks, noise };

	// Places the sparks without drawing them, so the frame before the first Next is all black.
	Frames(Kind kind, int32 width, int32 height, uint32 seed)
		: pixels(size_t(width) * size_t(height), 0),
		  kind(kind),
		  width(width),
		  height(height),
		  random(seed)
	{
		for (int i = 0; i < 40; i++)
			sparks.push_back({Below(width), Below(height), Colour()});
	}

	// The next frame, and an area that holds every pixel that changed.
	IntRect Next()
	{
		// The changed area comes from comparing whole frames, so it stays right where sparks
		// overlap or a pixel gets back the colour it had.
		const std::vector<uint32> before = pixels;
		if (kind == Kind::noise) {
			for (uint32& pixel : pixels)
				if (Below(3) == 0)
					pixel = Colour();
		} else {
			// Each spark is erased, moved and drawn before the next one's turn, so one may erase
			// part of another; that is simply part of the frame.
			for (Spark& spark : sparks) {
				Plot(spark, 0);
				// A step of -2 to 2 each way. The clamp keeps the upper left pixel inside the
				// frame, and Plot relies on that.
				spark.x = std::clamp(spark.x + Below(5) - 2, 0, width - 1);
				spark.y = std::clamp(spark.y + Below(5) - 2, 0, height - 1);
				Plot(spark, spark.colour);
			}
		}
		IntRect changed;
		for (int32 y = 0; y < height; y++)
			for (int32 x = 0; x < width; x++)
				if (pixels[size_t(y * width + x)] != before[size_t(y * width + x)])
					changed = changed.Union(IntRect{x, y, x, y});
		// Now and then more than changed, as a window's damage is.
		if (Below(2) == 0)
			changed =
				changed.Union(IntRect{Below(width), Below(height), Below(width), Below(height)});
		return changed;
	}

	// The current frame, row by row from the top, as 0xRRGGBB. Tests read it directly, and one
	// changes a pixel itself.
	std::vector<uint32> pixels;

private:
	struct Spark {
		int32 x, y;
		uint32 colour;
	};

	// From 0 to limit - 1; limit must be above 0.
	int32 Below(int32 limit) { return int32(random() % uint32(limit)); }

	// Noise is black a quarter of the time, so equal neighbours occur; sparks get 140 to 255 in
	// each channel, bright against the black and rarely alike.
	uint32 Colour()
	{
		static const uint32 few[] = {0xff8040, 0x40c0ff, 0xffffff};
		if (kind == Kind::fewColourSparks)
			return few[Below(3)];
		if (kind == Kind::noise)
			return Below(4) == 0 ? 0 : uint32(random()) & 0xffffff;
		return uint32(140 + Below(116)) << 16 | uint32(140 + Below(116)) << 8
			| uint32(140 + Below(116));
	}

	// Draws 2 by 2 pixels, cut off at the right and bottom edges; colour 0 erases.
	void Plot(const Spark& spark, uint32 colour)
	{
		for (int32 y = spark.y; y < std::min(spark.y + 2, height); y++)
			for (int32 x = spark.x; x < std::min(spark.x + 2, width); x++)
				pixels[size_t(y * width + x)] = colour;
	}

	Kind kind;
	int32 width;
	int32 height;
	std::mt19937 random;
	std::vector<Spark> sparks;
};

TEST(TerminalEncoder, EachFrameLeavesTheTerminalShowingIt)
{
	struct Case {
		const char* name;
		Frames::Kind kind;
		int32 width;
		int32 height;
	};
	// The odd height leaves a last row with half its pixels, 230 columns need three digits in a
	// cursor position, and with one column each character written ends its row.
	const Case cases[] = {
		{"sparks of many colours, an odd height", Frames::Kind::sparks, 60, 31},
		{"sparks of three colours", Frames::Kind::fewColourSparks, 60, 30},
		{"every cell changing", Frames::Kind::noise, 23, 10},
		{"wider than 100 columns", Frames::Kind::noise, 230, 6},
		{"one column", Frames::Kind::noise, 1, 9},
	};
	for (const Case& c : cases) {
		for (Colours colours : {Colours::direct, Colours::palette}) {
			SCOPED_TRACE(
				std::string(c.name) + (colours == Colours::direct ? ", direct" : ", palette"));
			// The same seed for both kinds of colours, so both see the same frames.
			Frames frames(c.kind, c.width, c.height, 7);
			TerminalEncoder encoder(colours);
			TerminalModel model(c.width, (c.height + 1) / 2);
			// The encoder and the model live through all 40 frames. An update that is wrong or
			// left out stays on the model's screen, and the check of that frame finds it.
			IntRect area{0, 0, c.width - 1, c.height - 1};
			for (int frame = 0; frame < 40; frame++) {
				std::string bytes;
				encoder.Encode(frames.pixels.data(), c.width, c.height, area, &bytes);
				model.Feed(bytes);
				ASSERT_EQ(model.Errors(), "") << "frame " << frame;
				ASSERT_EQ(Differences(model, colours, frames.pixels, c.width, c.height), "")
					<< "frame " << frame;
				// Moves on only after the checks, so that the area handed to Encode tells how the
				// new frame differs from the one on the terminal.
				area = frames.Next();
			}
		}
	}
}

TEST(TerminalEncoder, WritesOnlyWhatChangedAndAllAfterForget)
{
	const int32 width = 12, height = 8;
	std::vector<uint32> pixels(size_t(width * height), 0x102030);
	const IntRect all{0, 0, width - 1, height - 1};
	TerminalEncoder encoder(Colours::direct);
	TerminalModel model(width, height / 2);
	std::string bytes;
	encoder.Encode(pixels.data(), width, height, all, &bytes);
	model.Feed(bytes);
	// The colours are reset before the erase, because an erase fills the screen with the current
	// background.
	EXPECT_TRUE(bytes.starts_with("\x1b[0m\x1b[2J"));
	EXPECT_EQ(model.TakeWritten(), width * height / 2);

	bytes.clear();
	// The area says that everything may have changed, yet nothing is written: the encoder compares
	// the cells with those it last sent.
	encoder.Encode(pixels.data(), width, height, all, &bytes);
	EXPECT_EQ(bytes, "") << "nothing changed";

	// Pixel row 5 is the lower half of cell row 2, so one cell is written and its upper half keeps
	// its colour.
	pixels[size_t(5 * width + 9)] = 0xff0000;
	encoder.Encode(pixels.data(), width, height, all, &bytes);
	model.Feed(bytes);
	EXPECT_EQ(model.TakeWritten(), 1);
	EXPECT_EQ(model.Bottom(9, 2), 0xff0000u);
	EXPECT_EQ(model.Top(9, 2), 0x102030u);

	bytes.clear();
	encoder.Forget();
	// After Forget the whole frame is sent although the area is empty.
	encoder.Encode(pixels.data(), width, height, IntRect{}, &bytes);
	model.Feed(bytes);
	EXPECT_TRUE(bytes.starts_with("\x1b[0m\x1b[2J"));
	EXPECT_EQ(model.TakeWritten(), width * height / 2);
	EXPECT_EQ(model.Errors(), "");
}

// Each frame has to place the cursor and set its colours afresh, as both may have been changed
// since the last one. The encoder cannot know of the overwritten cell, so that one stays wrong.
TEST(TerminalEncoder, AStrayWriteBetweenFramesSpoilsOnlyTheCellItWrote)
{
	const int32 width = 16, height = 10;
	Frames frames(Frames::Kind::fewColourSparks, width, height, 3);
	TerminalEncoder encoder(Colours::direct);
	TerminalModel model(width, height / 2);
	std::string bytes;
	encoder.Encode(frames.pixels.data(), width, height, IntRect{}, &bytes);
	model.Feed(bytes);
	// Someone else moves the cursor, sets colours and writes a cell.
	model.Feed("\x1b[38;2;1;2;3;48;2;4;5;6m\x1b[2;3H\xe2\x96\x80");
	// The lower half of the last cell, column 15 of row 4, far from where the stray write left the
	// cursor.
	frames.pixels[size_t(9 * width + 15)] = 0x00ff00;
	bytes.clear();
	encoder.Encode(frames.pixels.data(), width, height, IntRect{0, 0, width - 1, height - 1},
		&bytes);
	model.Feed(bytes);
	EXPECT_EQ(model.Bottom(15, 4), 0x00ff00u);
	// The stray position 2;3 counts from 1, row first, so it is column 2, row 1 here.
	EXPECT_EQ(Differences(model, Colours::direct, frames.pixels, width, height),
		"1 cells differ: 2,1 ");
	EXPECT_EQ(model.Errors(), "");
}

// Red 0x2f is 47, which is 47 from level 0 and 48 from 95; 0x30 is 48, which is 48 from 0 and 47
// from 95. That one step moves the index by 36, from 21 to 57.
TEST(TerminalEncoder, ThePaletteEntryIsTheNearestOfTheCubeAndTheGreys)
{
	const struct {
		uint32 colour;
		uint8 index;
		const char* why;
	} cases[] = {
		{0x000000, 16, "black stays black, not the ramp's darkest grey"},
		{0xffffff, 231, "white is the cube's"},
		{0xff0000, 196, "red"},
		{0x5f87af, 67, "a cube entry exactly"},
		{0x808080, 244, "a grey of the ramp exactly"},
		{0x0a0a0a, 232, "nearer the ramp's first grey (8) than black"},
		{0x2f00ff, 21, "red below the midpoint between the cube's 0 and 95"},
		{0x3000ff, 57, "red above that midpoint"},
	};
	for (const auto& c : cases)
		EXPECT_EQ(int(TerminalEncoder::PaletteIndex(c.colour)), int(c.index)) << c.why;

	// The colour of a palette index, for 16 and up. For 67, 67 - 16 = 51 gives the levels 1, 2 and
	// 3, that is 95, 135 and 175.
	auto entry = [](int index) {
		static const int levels[6] = {0, 95, 135, 175, 215, 255};
		if (index >= 232)
			return std::array<int, 3>{8 + 10 * (index - 232), 8 + 10 * (index - 232),
				8 + 10 * (index - 232)};
		index -= 16;
		return std::array<int, 3>{levels[index / 36], levels[index / 6 % 6], levels[index % 6]};
	};
	auto distance = [](const std::array<int, 3>& a, const std::array<int, 3>& b) {
		return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1])
			+ (a[2] - b[2]) * (a[2] - b[2]);
	};
	// The steps keep the search short while reaching all parts of the colour space: about 165,000
	// colours, each against 240 entries.
	for (int red = 0; red < 256; red += 5) {
		for (int green = 0; green < 256; green += 3) {
			for (int blue = 0; blue < 256; blue += 7) {
				const std::array<int, 3> colour{red, green, blue};
				int nearest = 1 << 30;
				for (int index = 16; index < 256; index++)
					nearest = std::min(nearest, distance(colour, entry(index)));
				const int chosen = TerminalEncoder::PaletteIndex(
					uint32(red) << 16 | uint32(green) << 8 | uint32(blue));
				// Compares distances, not indexes, as two entries can be equally near: 0x0d0d0d is
				// 5 from both 8 and 18 in each channel.
				ASSERT_EQ(distance(colour, entry(chosen)), nearest)
					<< red << "," << green << "," << blue << " got " << chosen;
			}
		}
	}
}

// The model is a stand-in; tmux, a real terminal, must show the same cells in the same colours.
TEST(TerminalEncoder, TmuxShowsTheFrame)
{
	for (Colours colours : {Colours::direct, Colours::palette}) {
		SCOPED_TRACE(colours == Colours::direct ? "direct" : "palette");
		Tmux tmux;
		if (!tmux.Available())
			GTEST_SKIP() << "tmux is not installed";
		const int32 width = Tmux::kColumns, height = Tmux::kRows * 2;
		Frames frames(Frames::Kind::sparks, width, height, 11);
		TerminalEncoder encoder(colours);
		// Never cleared, as Encode appends: all the frames reach tmux as one stream, and only the
		// last one is compared.
		std::string bytes;
		IntRect area{};
		for (int frame = 0; frame < 30; frame++) {
			encoder.Encode(frames.pixels.data(), width, height, area, &bytes);
			area = frames.Next();
		}
		// Sends the frame the last Next made, so that the pixels compared below are those tmux was
		// sent.
		encoder.Encode(frames.pixels.data(), width, height, area, &bytes);
		// So that tmux is shown the cursor's moves (up by more than a row is too rare here).
		for (const char* move :
			{R"(\x1bD)", R"(\x1bM)", R"(\x1bE)", R"(\x08)", R"(\r)", R"(\x1b\[[0-9]*B)",
				R"(\x1b\[[0-9]*C)", R"(\x1b\[[0-9]*D)", R"(\x1b\[[0-9]*G)", R"(\x1b\[[0-9;]*H)"})
			EXPECT_TRUE(std::regex_search(bytes, std::regex(move))) << "no " << move;
		TemporaryDirectory directory;
		// The stream is a temporary, so the file is written out and closed before the shell is
		// told to read it.
		std::ofstream(directory.File("frames"), std::ios::binary) << bytes;
		// The shell's echo of the command is gone with the first frame; sleep keeps its prompt away.
		tmux.Type("cat " + directory.File("frames") + "; sleep 600");
		// Kept outside the lambda so that a failure reports what the last attempt found.
		std::string differences;
		EXPECT_TRUE(tmux.WaitFor([&] {
			// A new model for each attempt, so that cells of an earlier capture cannot hide
			// missing ones.
			TerminalModel shown(width, height / 2);
			shown.FeedCapture(tmux.Capture(true));
			differences =
				shown.Errors() + Differences(shown, colours, frames.pixels, width, height);
			return differences.empty();
		})) << differences;
	}
}

}  // namespace

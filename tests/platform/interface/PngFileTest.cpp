/*
 * Exercises PngFile against real files in a temporary directory made for each test and removed
 * after it. Pictures from a computed gradient are written, read back and compared pixel by pixel,
 * while one file is written with libpng directly to cover a format with alpha. The failure test
 * checks the status, the message and that neither the target canvas nor an existing file changes.
 */
#include <graphics/PngFile.h>

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>

namespace {

class PngFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		// mkdtemp replaces the X characters in place, so the pattern must be a writable array and
		// not a pointer to a literal.
		char pattern[] = "/tmp/png-file-test-XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		directory = pattern;
	}
	void TearDown() override { std::filesystem::remove_all(directory); }

	std::string Path(const char* name) const { return (directory / name).string(); }

	std::filesystem::path directory;
};

// Every channel of every pixel differs, so a swapped or dropped byte shows.
Canvas Gradient(int32 width, int32 height)
{
	// The top byte of each pixel stays zero. At (1, 0) red is 37, green 1 and blue 11, giving
	// 0x25010b.
	Canvas canvas(width, height);
	for (int32 y = 0; y < height; y++)
		for (int32 x = 0; x < width; x++)
			canvas.Pixels()[size_t(y) * width + x] = (uint32(x * 37 + y) & 0xff) << 16
				| (uint32(y * 53 + x) & 0xff) << 8 | (uint32(x * y + 11) & 0xff);
	return canvas;
}

bool SamePixels(const Canvas& a, const Canvas& b)
{
	// The sizes are compared first, so the pixel comparison cannot run past the end of a smaller
	// picture.
	return a.Width() == b.Width() && a.Height() == b.Height()
		&& std::equal(a.Pixels(), a.Pixels() + size_t(a.Width()) * a.Height(), b.Pixels());
}

TEST_F(PngFileTest, WrittenPicturesReadBackTheSame)
{
	const int32 sizes[][2] = {{1, 1}, {7, 3}, {3, 7}, {64, 48}};
	for (const auto& size : sizes) {
		const Canvas written = Gradient(size[0], size[1]);
		const std::string path = Path("round.png");
		ASSERT_EQ(PngFile::Write(written, path.c_str()), B_OK);
		// Starts at a size none of the pictures has, so Read must replace the dimensions as well
		// as the pixels.
		Canvas read(2, 2);
		ASSERT_EQ(PngFile::Read(path.c_str(), &read), B_OK);
		EXPECT_TRUE(SamePixels(read, written)) << size[0] << "x" << size[1];
	}
}

TEST_F(PngFileTest, WritesOnlyThePartOfTheAreaOnTheCanvas)
{
	const Canvas canvas = Gradient(10, 8);
	const std::string path = Path("area.png");
	// Edges are inclusive. Columns 6 to 20 and rows -3 to 2 meet the 10 x 8 canvas in columns 6 to
	// 9 and rows 0 to 2, which leaves 4 x 3 pixels.
	ASSERT_EQ(PngFile::Write(canvas, IntRect{6, -3, 20, 2}, path.c_str()), B_OK);
	Canvas read;
	ASSERT_EQ(PngFile::Read(path.c_str(), &read), B_OK);
	ASSERT_EQ(read.Width(), 4);
	ASSERT_EQ(read.Height(), 3);
	for (int32 y = 0; y < 3; y++)
		for (int32 x = 0; x < 4; x++)
			EXPECT_EQ(read.PixelAt(x, y), canvas.PixelAt(x + 6, y));
}

TEST_F(PngFileTest, ReadsTransparentAndGreyPicturesAsOpaqueColour)
{
	// Grey with alpha, written the way other programs write it.
	const uint8 greyAlpha[] = {0, 255, 128, 0, 255, 128};
	// libpng's simplified interface needs the structure zeroed and its version set before use.
	png_image image = {};
	image.version = PNG_IMAGE_VERSION;
	image.width = 3;
	image.height = 1;
	image.format = PNG_FORMAT_GA;
	const std::string path = Path("grey.png");
	// A row stride of 0 means tightly packed rows, and a non-zero result means success.
	ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, greyAlpha, 0, nullptr), 0);
	Canvas read;
	ASSERT_EQ(PngFile::Read(path.c_str(), &read), B_OK);
	ASSERT_EQ(read.Width(), 3);
	EXPECT_EQ(read.PixelAt(0, 0), 0x000000u);
	EXPECT_EQ(read.PixelAt(1, 0) >> 24, 0u);  // no alpha leaks into the pixel
	// This white pixel has alpha 128 and must still read as full white; blending it over black
	// would darken it.
	EXPECT_EQ(read.PixelAt(2, 0), 0xffffffu);
}

TEST_F(PngFileTest, FailuresSayWhyAndLeaveTheCanvasAlone)
{
	const Canvas picture = Gradient(5, 4);
	const std::string good = Path("good.png");
	ASSERT_EQ(PngFile::Write(picture, good.c_str()), B_OK);
	const std::string text = Path("text.png");
	std::ofstream(text) << "not a picture\n";
	const std::string truncated = Path("truncated.png");
	std::filesystem::copy_file(good, truncated);
	// Half the file still begins like a picture but ends too soon, unlike the text file, which is
	// wrong from its first byte.
	std::filesystem::resize_file(truncated, std::filesystem::file_size(good) / 2);

	struct Case {
		const char* what;
		std::string path;
		status_t status;
	};
	const Case reads[] = {
		{"a missing file", Path("missing.png"), B_ENTRY_NOT_FOUND},
		{"a text file", text, B_BAD_DATA},
		{"a truncated picture", truncated, B_BAD_DATA},
		{"an empty name", "", B_BAD_VALUE},
	};
	for (const Case& c : reads) {
		// Filled with a known picture, so a failed read that resizes or partly overwrites the
		// canvas is noticed.
		Canvas canvas = Gradient(2, 3);
		std::string error;
		EXPECT_EQ(PngFile::Read(c.path.c_str(), &canvas, &error), c.status) << c.what;
		EXPECT_FALSE(error.empty()) << c.what;
		EXPECT_TRUE(SamePixels(canvas, Gradient(2, 3))) << c.what;
	}
	std::string error;
	EXPECT_EQ(PngFile::Read(good.c_str(), nullptr, &error), B_BAD_VALUE);

	const Case writes[] = {
		{"a missing directory", Path("no/such/dir.png"), B_IO_ERROR},
		{"an empty name", "", B_BAD_VALUE},
	};
	for (const Case& c : writes) {
		std::string error;
		EXPECT_EQ(PngFile::Write(picture, c.path.c_str(), &error), c.status) << c.what;
		EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
	}
	error.clear();
	// The area starts at column 5 while the last column is 4, so nothing is left to write.
	EXPECT_EQ(PngFile::Write(picture, IntRect{5, 0, 9, 3}, good.c_str(), &error), B_BAD_VALUE);
	EXPECT_FALSE(error.empty());
	EXPECT_EQ(PngFile::Write(Canvas(), good.c_str(), &error), B_BAD_VALUE);
	// Both refused writes named this existing file, so Write has to reject them before it touches
	// the file.
	Canvas still;
	ASSERT_EQ(PngFile::Read(good.c_str(), &still), B_OK);
	EXPECT_TRUE(SamePixels(still, picture));
}

}  // namespace

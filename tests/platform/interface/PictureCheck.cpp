/*
 * Compares a canvas with a stored PNG and returns a gtest result carrying the explanation. In
 * recording mode it overwrites the stored picture and succeeds without comparing. Otherwise it
 * scans the pixels, building a diff canvas along the way, and writes files only when something
 * differs.
 */
#include "PictureCheck.h"

#include <graphics/PngFile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

bool Recording()
{
	// Only the exact value 1 records; an unset variable or any other value compares.
	const char* record = std::getenv("BEVELK_RECORD");
	return record != nullptr && std::strcmp(record, "1") == 0;
}

std::string Hex(uint32 pixel)
{
	std::ostringstream out;
	out << "0x" << std::hex << pixel;
	return out.str();
}

}  // namespace

testing::AssertionResult MatchesPicture(const Canvas& canvas, const std::string& name)
{
	const std::string expectedPath = std::string(EXPECTED_DIR) + "/" + name + ".png";
	std::string error;
	if (Recording()) {
		if (PngFile::Write(canvas, expectedPath.c_str(), &error) != B_OK)
			return testing::AssertionFailure() << error;
		return testing::AssertionSuccess() << "recorded " << expectedPath;
	}
	Canvas expected;
	if (PngFile::Read(expectedPath.c_str(), &expected, &error) != B_OK)
		return testing::AssertionFailure() << error << " (record it with BEVELK_RECORD=1)";

	std::ostringstream report;
	Canvas diff(canvas.Width(), canvas.Height());
	if (expected.Width() != canvas.Width() || expected.Height() != canvas.Height()) {
		report << name << ": expected " << expected.Width() << "x" << expected.Height() << ", drew "
			   << canvas.Width() << "x" << canvas.Height();
		// Pictures of different sizes are not compared pixel by pixel, so the whole diff turns
		// red.
		diff.FillRect(BRect(0, 0, canvas.Width() - 1, canvas.Height() - 1), 0xff0000);
	} else {
		int32 wrong = 0;
		for (int32 y = 0; y < canvas.Height(); y++)
			for (int32 x = 0; x < canvas.Width(); x++) {
				uint32 want = expected.PixelAt(x, y), got = canvas.PixelAt(x, y);
				if (want == got) {
					// Dividing by four dims each channel, and the mask drops bits shifted in from
					// the channel above: 0x000300 would otherwise become 0x0000c0, a blue that was
					// never there.
					diff.Pixels()[size_t(y) * canvas.Width() + x] = (want >> 2) & 0x3f3f3f;
					continue;
				}
				// Only the first difference is described; the rest are just counted.
				if (wrong++ == 0)
					report << name << ": first difference at (" << x << ", " << y << "): expected "
						   << Hex(want) << ", drew " << Hex(got);
				diff.Pixels()[size_t(y) * canvas.Width() + x] = 0xff0000;
			}
		if (wrong == 0)
			return testing::AssertionSuccess();
		report << "; " << wrong << " pixels differ";
	}
	const std::filesystem::path output(OUTPUT_DIR);
	std::filesystem::create_directories(output);
	const std::string actualPath = (output / (name + ".actual.png")).string();
	const std::string diffPath = (output / (name + ".diff.png")).string();
	PngFile::Write(canvas, actualPath.c_str());
	PngFile::Write(diff, diffPath.c_str());
	return testing::AssertionFailure()
		<< report.str() << "; see " << actualPath << " and " << diffPath;
}

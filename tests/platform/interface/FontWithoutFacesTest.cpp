#include <graphics/Canvas.h>
#include <graphics/FontCache.h>
#include <interface/View.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A machine without fonts: fontconfig is pointed at a configuration that names none, before
// the first text of this process looks for faces.
TEST(FontWithoutFaces, TextDrawsNothingAndWidthsAreEstimates)
{
	const std::filesystem::path config =
		std::filesystem::temp_directory_path() / ("no-fonts-" + std::to_string(getpid()) + ".conf");
	std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
	setenv("FONTCONFIG_FILE", config.c_str(), 1);
	EXPECT_FALSE(FontCache::Get().HasFaces());
	std::filesystem::remove(config);

	Canvas canvas(80, 20);
	BView view(BRect(0, 0, 79, 19), "view", B_FOLLOW_NONE, B_WILL_DRAW);
	view.SetOffscreenCanvas(&canvas);
	canvas.TakeDirty();
	view.DrawString("Fireworks", BPoint(2, 15));
	EXPECT_TRUE(canvas.TakeDirty().IsEmpty());

	const float shorter = view.StringWidth("Fire"), longer = view.StringWidth("Fireworks");
	EXPECT_GT(shorter, 0);
	EXPECT_GT(longer, shorter);
	EXPECT_EQ(view.PenLocation(), BPoint(2 + longer, 15));
	font_height height;
	view.GetFontHeight(&height);
	EXPECT_GT(height.ascent, 0);
	EXPECT_GT(height.descent, 0);
}

}  // namespace

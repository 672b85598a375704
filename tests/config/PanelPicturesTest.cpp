/*
 * Drives the panel, its options dialog and its colour picker with clicks and composes each state
 * into one PNG. WriteScreen pastes the pixels that each window presented over a plain backdrop, in
 * the order given, so callers list windows from back to front with the host window first. Each
 * dialog is cancelled before the next opens, and the test ends by checking that the settings file
 * is unchanged.
 */
#include "PanelTest.h"

#include <graphics/PngFile.h>

#include <filesystem>

namespace {

// Pictures of the panel and its dialogs as they lie on the screen, for the documentation and
// for looking at; written to pictures/ in the build tree.
class PanelPicturesTest : public PanelTest {
protected:
	void WriteScreen(const char* name, std::initializer_list<BWindow*> windows)
	{
		WaitIdle();
		BRect area;
		for (BWindow* window : windows)
			area = area | window->Frame();
		// Negative insets add a margin: the panel alone at (100, 100, 619, 369) gives (80, 80,
		// 639, 389), a canvas of 560 by 310 with the window at (20, 20).
		area.InsetBy(-20, -20);
		Canvas screen(int32(area.Width()) + 1, int32(area.Height()) + 1);
		screen.FillRect(BRect(0, 0, screen.Width() - 1, screen.Height() - 1), 0x3a4a5a);
		for (BWindow* window : windows) {
			const Canvas pixels = display->Pixels(window);
			const BPoint at = window->Frame().LeftTop() - area.LeftTop();
			ASSERT_GT(pixels.Width(), 0) << window->Title() << " presented nothing";
			for (int32 y = 0; y < pixels.Height(); y++) {
				// Frames are logical and canvases hold device pixels, so this offset relies on a
				// device scale of 1.
				const size_t to = size_t(y + int32(at.y)) * size_t(screen.Width()) + size_t(at.x);
				std::copy_n(&pixels.Pixels()[size_t(y) * size_t(pixels.Width())], pixels.Width(),
					&screen.Pixels()[to]);
			}
		}
		const std::filesystem::path directory(PICTURES_DIR);
		std::filesystem::create_directories(directory);
		std::string error;
		EXPECT_EQ(PngFile::Write(screen, (directory / name).c_str(), &error), B_OK) << error;
	}
};

Settings Colourful()
{
	Settings stored;
	stored.numfireworks = 12;
	stored.color_one = {203, 0, 51, 255};
	stored.color_three = {0, 51, 203, 255};
	stored.color_mode = 1;
	stored.clearscreen = 3;
	return stored;
}

}  // namespace

TEST_F(PanelPicturesTest, PanelAndItsDialogs)
{
	OpenPanel(Colourful());
	WriteScreen("panel.png", {hostWindow});

	ClickView(hostWindow, "MiscOptions");
	BWindow* options = FindWindow("Misc. Options");
	ASSERT_NE(options, nullptr);
	WriteScreen("panel-options.png", {hostWindow, options});
	ClickView(options, "Cancel");

	ClickView(hostWindow, "Color1Button");
	BWindow* picker = FindWindow("ColorSelector");
	ASSERT_NE(picker, nullptr);
	WriteScreen("panel-picker.png", {hostWindow, picker});
	ClickView(picker, "Cancel");
	EXPECT_TRUE(NothingStored());
}

// The panel at a device scale of 2, as bevelk settings shows it on a dense screen: the same
// layout in logical units, drawn at twice the resolution, and worked at the same logical points.
#include "PanelTest.h"

#include <interface/Alert.h>
#include <interface/Menu.h>
#include <interface/MenuField.h>
#include <interface/Screen.h>
#include <interface/Slider.h>

#include <set>

namespace {

constexpr int32 kScale = 2;

Settings Colourful()
{
	Settings stored;
	stored.numfireworks = 12;
	stored.color_one = {203, 0, 51, 255};
	stored.color_three = {0, 51, 203, 255};
	stored.color_mode = 1;
	return stored;
}

class PanelAtScale : public PanelTest {
protected:
	// The base fixture fetches the display, so it must run before the screen is resized. No window
	// is open yet, and the ones a test opens start at the new scale.
	void SetUp() override
	{
		PanelTest::SetUp();
		// Room for the dialogs at their places, twice as far out.
		display->SetScreenSize(2560, 2048);
		BScreen::SetDeviceScale(kScale);
	}

	// The base closes the windows first, while the scale they were opened at still holds. The
	// scale is static and outlives the fixture, so it goes back to 1 for the tests that follow.
	void TearDown() override
	{
		PanelTest::TearDown();
		BScreen::SetDeviceScale(1);
		display->SetScreenSize(1280, 1024);
	}

	// The panel's pixels as the host window presented them at `scale`.
	Canvas PanelPicture(int32 scale)
	{
		// The scale is set before the panel is reopened, so the new window is built at it.
		// Reopening reads the same file, which leaves the scale as the one difference between two
		// pictures.
		BScreen::SetDeviceScale(scale);
		ReopenPanel();
		return display->Pixels(hostWindow);
	}

	// A panel rectangle in the host window's coordinates.
	static BRect InWindow(BRect panel) { return panel.OffsetByCopy(10, 10); }

	// The device frame that `window` presented, as the display holds it.
	BRect PresentedSize(BWindow* window)
	{
		// Edges are inclusive, as in window frames: a picture of 1040 by 540 pixels gives (0, 0,
		// 1039, 539).
		const Canvas pixels = display->Pixels(window);
		return BRect(0, 0, float(pixels.Width() - 1), float(pixels.Height() - 1));
	}
};

// Red below the midpoint of the panel's grey and the text's dark grey: the body of a glyph.
bool Ink(uint32 pixel)
{
	return (pixel >> 16) < 128;
}

}  // namespace

TEST_F(PanelAtScale, FillsAreExactBlocksOfTheSinglePictureAndTextIsRasterisedFiner)
{
	OpenPanel(Colourful());
	const Canvas single = PanelPicture(1);
	const Canvas twice = PanelPicture(kScale);
	ASSERT_EQ(twice.Width(), kScale * single.Width());
	ASSERT_EQ(twice.Height(), kScale * single.Height());

	// These frames come from the second panel, but they are logical coordinates and so fit both
	// pictures.
	hostWindow->Lock();
	BSlider* slider = dynamic_cast<BSlider*>(hostWindow->FindView("numfireworks"));
	// The bar shrinks by 1 to leave out its border, and the thumb grows by 2 so that its outline
	// stays out of the flat areas on either side.
	const BRect bar = slider->ConvertToWindow(slider->BarFrame()).InsetByCopy(1, 1);
	const BRect thumb = slider->ConvertToWindow(slider->ThumbFrame()).InsetByCopy(-2, -2);
	hostWindow->Unlock();
	struct Area {
		const char* name;
		BRect rect;  // window coordinates
	};
	// Each rectangle stays inside one flat fill. Swatch 1 at (105, 30, 145, 55) shrinks to (109,
	// 34, 141, 51), which is (119, 44, 151, 61) in the window.
	const Area fills[] = {
		{"swatch 1", InWindow(SwatchOf(1).InsetByCopy(4, 4))},
		{"swatch 3", InWindow(SwatchOf(3).InsetByCopy(4, 4))},
		{"the grey between the slider and the menu", InWindow(BRect(0, 157, 239, 178))},
		{"the face of Color 1, left of its label", InWindow(BRect(9, 34, 20, 51))},
		{"the slider's fill", BRect(bar.left, bar.top, thumb.left - 1, bar.bottom)},
		{"the slider's bar", BRect(thumb.right + 1, bar.top, bar.right, bar.bottom)},
	};
	for (const Area& area : fills) {
		// An invalid rectangle would make the loops below run zero times and pass without
		// comparing a pixel.
		ASSERT_TRUE(area.rect.IsValid()) << area.name;
		// Every logical pixel must appear as a uniform block: (119, 44) in the single picture is
		// compared with x 238 to 239 and y 88 to 89 in the double one.
		for (int32 y = int32(area.rect.top); y <= int32(area.rect.bottom); y++)
			for (int32 x = int32(area.rect.left); x <= int32(area.rect.right); x++)
				for (int32 dy = 0; dy < kScale; dy++)
					for (int32 dx = 0; dx < kScale; dx++)
						ASSERT_EQ(twice.PixelAt(x * kScale + dx, y * kScale + dy),
							single.PixelAt(x, y))
							<< area.name << " at (" << x << ", " << y << ")";
	}

	const Area texts[] = {
		{"the banner", InWindow(BRect(5, 5, 200, 25))},
		{"Color Mode:", InWindow(BRect(10, 180, 74, 205))},
		{"Misc. Options", InWindow(BRect(74, 219, 156, 236))},
	};
	for (const Area& area : texts) {
		std::set<uint32> singleValues;
		for (int32 y = int32(area.rect.top); y <= int32(area.rect.bottom); y++)
			for (int32 x = int32(area.rect.left); x <= int32(area.rect.right); x++)
				singleValues.insert(single.PixelAt(x, y));
		// A block upscale has none of these: a block of four that is not one colour, a colour
		// the single picture lacks, a run of ink one device pixel wide.
		int32 mixedBlocks = 0, newValues = 0, thinRuns = 0;
		// The right and bottom edges are inclusive, hence the + 1 before scaling: the banner's
		// window rows 15 to 35 become device rows 30 to 71.
		for (int32 y = int32(area.rect.top) * kScale; y < int32(area.rect.bottom + 1) * kScale;
			 y++) {
			int32 run = 0;
			for (int32 x = int32(area.rect.left) * kScale; x < int32(area.rect.right + 1) * kScale;
				 x++) {
				const uint32 pixel = twice.PixelAt(x, y);
				newValues += singleValues.count(pixel) == 0;
				// Blocks are tested once each, from their top left pixel. The + 1 neighbours cover
				// a whole block because kScale is 2.
				if (x % kScale == 0 && y % kScale == 0)
					mixedBlocks += pixel != twice.PixelAt(x + 1, y)
						|| pixel != twice.PixelAt(x, y + 1) || pixel != twice.PixelAt(x + 1, y + 1);
				// The comma expression counts a run of exactly one ink pixel when the next pixel
				// is not ink, then resets the length. In a block upscale runs start at even x and
				// have even length, so none would count. A run that reaches the right edge is not
				// counted.
				run = Ink(pixel) ? run + 1 : (thinRuns += run == 1, 0);
			}
		}
		EXPECT_GT(mixedBlocks, 0) << area.name;
		EXPECT_GT(newValues, 0) << area.name;
		EXPECT_GT(thinRuns, 0) << area.name;
	}
}

TEST_F(PanelAtScale, ClicksAndDragsAtLogicalPointsWorkTheSameControls)
{
	Settings expected;
	OpenPanel(expected);
	EXPECT_EQ(hostWindow->Bounds(), BRect(0, 0, 519, 269));
	// 520 by 270 logical pixels, doubled to 1040 by 540.
	EXPECT_EQ(PresentedSize(hostWindow), BRect(0, 0, 1039, 539));

	ClickView(hostWindow, "RandOne");
	expected.color_one = {203, 0, 51, 255};
	EXPECT_EQ(Stored(), expected);
	EXPECT_TRUE(IsEnabled(hostWindow, "Color1Button"));

	hostWindow->Lock();
	BSlider* slider = dynamic_cast<BSlider*>(hostWindow->FindView("numfireworks"));
	const BPoint thumb = slider->ConvertToWindow(MiddleOf(slider->ThumbFrame()));
	// 40 logical pixels past the right end of the bar, so the slider has to stop at its maximum of
	// 30.
	const BPoint end(slider->ConvertToWindow(slider->BarFrame()).right + 40, thumb.y);
	hostWindow->Unlock();
	// The display counts device pixels, so OnScreen scales each point. The drag is spelt out
	// because Click presses and releases at one place.
	display->PressMouse(OnScreen(hostWindow, thumb));
	display->MoveMouse(OnScreen(hostWindow, end));
	display->ReleaseMouse(OnScreen(hostWindow, end));
	WaitIdle();
	expected.numfireworks = 30;
	EXPECT_EQ(Stored(), expected);

	ChooseMenuItem(hostWindow, "ColorModeMenuField", "Mixed");
	expected.color_mode = 3;
	EXPECT_EQ(Stored(), expected);

	ClickView(hostWindow, "MiscOptions");
	BWindow* options = FindWindow("Misc. Options");
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(options->Frame(), BRect(300, 300, 530, 560));
	// The frame is 231 by 261 with inclusive edges, which doubles to 462 by 522.
	EXPECT_EQ(PresentedSize(options), BRect(0, 0, 461, 521));
	ClickView(options, "Swirlie");
	ClickView(options, "OK");
	expected.swirlie = false;
	EXPECT_EQ(Stored(), expected);
}

TEST_F(PanelAtScale, MenusDialogsAndAlertsOpenTwiceAsLargeWhereTheyBelong)
{
	OpenPanel(Colourful());
	hostWindow->Lock();
	auto* field = dynamic_cast<BMenuField*>(hostWindow->FindView("ColorModeMenuField"));
	const BRect menuFrame = field->ConvertToScreen(field->MenuFrame());
	const std::string menuName = field->Menu()->Name();
	hostWindow->Unlock();
	Click(hostWindow, hostWindow->ConvertFromScreen(MiddleOf(menuFrame)));
	// The window of an open menu carries the menu's name as its title, which is how it is found
	// here and, after Escape, found to be gone.
	BWindow* menu = FindWindow(menuName.c_str());
	ASSERT_NE(menu, nullptr);
	EXPECT_EQ(menu->DeviceScale(), kScale);
	// The menu starts on the row after the field's last one, since bottom is inclusive.
	EXPECT_EQ(menu->Frame().LeftTop(), BPoint(menuFrame.left, menuFrame.bottom + 1));
	EXPECT_EQ(PresentedSize(menu).Width() + 1, kScale * (menu->Bounds().Width() + 1));
	display->PressKey("\x1b");
	WaitIdle();
	EXPECT_EQ(FindWindow(menuName.c_str()), nullptr);

	ClickView(hostWindow, "Color1Button");
	BWindow* picker = FindWindow("ColorSelector");
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(picker->Frame(), BRect(300, 300, 710, 450));
	EXPECT_EQ(PresentedSize(picker), BRect(0, 0, 821, 301));
	ClickView(picker, "Cancel");
	// This compares with the bytes OpenPanel stored, so it has to come before the drops below
	// change the file.
	EXPECT_TRUE(NothingStored());

	// A drop is taken at its logical point: on swatch 2 it sets slot 2; beside the swatches the
	// alert asks, centred over the panel's window.
	const rgb_color dropped = {40, 200, 120, 255};
	DropColor(dropped, MiddleOf(SwatchOf(2)));
	Settings expected = Colourful();
	expected.color_two = dropped;
	EXPECT_EQ(Stored(), expected);
	// Left of the swatches, which start at x 105, and below the last one, which ends at y 115.
	DropColor(dropped, BPoint(60, 165));
	auto* alert = dynamic_cast<BAlert*>(FindWindow("Color Slot"));
	ASSERT_NE(alert, nullptr);
	EXPECT_EQ(PresentedSize(alert).Width() + 1, kScale * (alert->Bounds().Width() + 1));
	// MiddleOf rounds down, so two centres may differ by one when the sizes differ in parity.
	EXPECT_NEAR(MiddleOf(alert->Frame()).x, MiddleOf(hostWindow->Frame()).x, 1);
	EXPECT_NEAR(MiddleOf(alert->Frame()).y, MiddleOf(hostWindow->Frame()).y, 1);
	// Alert buttons count from 0, so button 2 is the third one and stands for slot 3.
	ASSERT_TRUE(AnswerAlert("Color Slot", 2));
	expected.color_three = dropped;
	EXPECT_EQ(Stored(), expected);
}

TEST_F(PanelAtScale, EveryScaleKeepsTheLayoutAndWhereClicksLand)
{
	// OpenPanel stores default settings and replaces the previous round's window, so no round
	// depends on an earlier one. At 8 the window is 4160 by 2160, larger than the display, and
	// must still present all its pixels.
	for (const int32 scale : {1, 3, 8}) {
		SCOPED_TRACE("scale " + std::to_string(scale));
		BScreen::SetDeviceScale(scale);
		Settings expected;
		OpenPanel(expected);
		EXPECT_EQ(hostWindow->Bounds(), BRect(0, 0, 519, 269));
		EXPECT_EQ(PresentedSize(hostWindow),
			BRect(0, 0, float(520 * scale - 1), float(270 * scale - 1)));
		ClickView(hostWindow, "RandThree");
		expected.color_three = {0, 51, 203, 255};
		EXPECT_EQ(Stored(), expected);
		// PanelPixel applies the window's scale itself, so the same panel point serves in every
		// round.
		EXPECT_EQ(PanelPixel(MiddleOf(SwatchOf(3))), Pixel(expected.color_three));
	}
}

// At both scales the labels of the buttons and of the colour mode's menu keep air between them
// and the button's border, or the menu's arrow: no glyph runs up to either.
TEST_F(PanelAtScale, LabelsKeepAirToTheirBordersAndTheMenusArrow)
{
	constexpr int32 kAir = 5;  // logical pixels without ink
	// Multi Color(Original), the longest item, on the menu, and colour buttons enabled.
	Settings stored = Colourful();
	stored.color_mode = 0;
	OpenPanel(stored);
	for (int32 scale : {1, kScale}) {
		SCOPED_TRACE("scale " + std::to_string(scale));
		const Canvas picture = PanelPicture(scale);
		// The columns of `frame` (logical, in the window) that hold ink, in device pixels.
		const auto inkColumns = [&](BRect frame) {
			std::vector<bool> ink;
			for (int32 x = int32(frame.left) * scale; x < int32(frame.right + 1) * scale; x++) {
				bool any = false;
				for (int32 y = int32(frame.top) * scale; y < int32(frame.bottom + 1) * scale; y++)
					any = any || Ink(picture.PixelAt(x, y));
				ink.push_back(any);
			}
			return ink;
		};
		const auto firstInk = [](const std::vector<bool>& ink) {
			return int32(std::find(ink.begin(), ink.end(), true) - ink.begin());
		};
		for (const char* name : {"Color1Button", "MiscOptions"}) {
			SCOPED_TRACE(name);
			const BRect button = Inspect<BControl, BRect>(hostWindow, name,
				[](BControl& c) { return c.ConvertToWindow(c.Bounds()); });
			std::vector<bool> ink = inkColumns(button.InsetByCopy(0, 3));
			const int32 left = firstInk(ink);
			ASSERT_LT(left, int32(ink.size())) << "no label";
			std::reverse(ink.begin(), ink.end());
			// Inside the face's border, one pixel in from the button's edge.
			EXPECT_GE(left - 2 * scale, kAir * scale) << "from the left border";
			EXPECT_GE(firstInk(ink) - 2 * scale, kAir * scale) << "from the right border";
		}
		const BRect menu = Inspect<BMenuField, BRect>(hostWindow, "ColorModeMenuField",
			[](BMenuField& field) { return field.ConvertToWindow(field.MenuFrame()); });
		std::vector<bool> ink = inkColumns(menu.InsetByCopy(2, 3));
		// From the right: the arrow, then air, then the label's last glyph.
		std::reverse(ink.begin(), ink.end());
		const auto arrowEnd = std::find(ink.begin() + firstInk(ink), ink.end(), false);
		ASSERT_NE(arrowEnd, ink.end());
		const auto label = std::find(arrowEnd, ink.end(), true);
		ASSERT_NE(label, ink.end()) << "no label";
		EXPECT_GE(int32(label - arrowEnd), kAir * scale) << "between the label and the arrow";
	}
}

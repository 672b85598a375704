/*
 * Exercises the settings panel in two ways: opened in a window and driven with clicks, drags and
 * messages, and as a bare view whose setters are called directly. A typical test fills a Settings,
 * hands it to OpenPanel, acts on a control, then compares Stored() as a whole with a copy changed
 * in the expected field, so a stray write to another setting fails too. Slots count from 1 while
 * the slot tables are indexed from 0, hence the recurring slot - 1. Views of an open window are
 * read under its lock; the bare view has no window to lock.
 */
#include "PanelTest.h"

#include "config/ConfigView.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/Menu.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/Slider.h>
#include <interface/StringView.h>
#include <support/SupportDefs.h>

#include <fstream>
#include <string>

namespace {

constexpr rgb_color kBlack = {0, 0, 0, 255};

// AddInt8 fixes the field's type as well as its name: code that looks the field up with FindInt8
// would not find an int32 stored under the same name.
BMessage WithInt8(uint32 what, const char* field, int8 value)
{
	BMessage message(what);
	message.AddInt8(field, value);
	return message;
}

}  // namespace

TEST_F(PanelTest, ChildrenSitWhereTheLayoutPutsThem)
{
	OpenPanel();
	struct Child {
		const char* name;
		const char* label;
		BRect frame;
	};
	// Listed in child order: entry i is compared with child i + 1, because child 0 is the banner.
	// A control added to the panel needs its row at the matching place here and a higher child
	// count below.
	const Child children[] = {
		{"Color1Button", "Color 1", BRect(5, 30, 100, 55)},
		{"Color2Button", "Color 2", BRect(5, 60, 100, 85)},
		{"Color3Button", "Color 3", BRect(5, 90, 100, 115)},
		{"RandOne", "Random", BRect(150, 30, 225, 55)},
		{"RandTwo", "Random", BRect(150, 60, 225, 85)},
		{"RandThree", "Random", BRect(150, 90, 225, 115)},
		{"numfireworks", "Number of Fireworks:", BRect(5, 125, 200, 155)},
		{"ColorModeMenuField", "Color Mode:", BRect(10, 180, 200, 205)},
		{"MiscOptions", "Misc. Options", BRect(70, 215, 160, 240)},
	};
	hostWindow->Lock();
	BView* panel = hostWindow->FindView("ConfigView");
	ASSERT_NE(panel, nullptr);
	ASSERT_EQ(panel->CountChildren(), 10);
	BStringView* banner = dynamic_cast<BStringView*>(panel->ChildAt(0));
	ASSERT_NE(banner, nullptr);
	EXPECT_EQ(banner->Frame(), BRect(5, 5, 200, 25));
	// rfind with start 0 can match at the very beginning or not at all, so this is a "starts with"
	// test; the rest of the banner is left open.
	EXPECT_EQ(std::string(banner->Text()).rfind("BeVELK v0.8 by ", 0), 0u) << banner->Text();
	for (int32 i = 0; i < 9; i++) {
		BControl* control = dynamic_cast<BControl*>(panel->ChildAt(i + 1));
		ASSERT_NE(control, nullptr);
		EXPECT_STREQ(control->Name(), children[i].name);
		EXPECT_STREQ(control->Label(), children[i].label);
		EXPECT_EQ(control->Frame(), children[i].frame) << children[i].name;
	}
	hostWindow->Unlock();
	// Opening the panel and laying it out must not write the settings file.
	EXPECT_TRUE(NothingStored());
}

// What the panel shows for a stored slot colour: black, whatever its alpha, is random.
struct SlotCase {
	// Index 0 holds slot 1.
	rgb_color stored[3];
};

// Found by gtest through argument-dependent lookup, so a failing case is reported by its colours
// and not as raw bytes.
void PrintTo(const SlotCase& c, std::ostream* out)
{
	for (const rgb_color& color : c.stored)
		PrintTo(color, out);
}

class SlotDisplayTest : public PanelTest, public testing::WithParamInterface<SlotCase> {};

TEST_P(SlotDisplayTest, BlackShowsCheckedRandomDisabledButtonAndBlackSwatch)
{
	Settings stored;
	// kSlotColors holds pointers to members of Settings, which lets one loop reach color_one,
	// color_two and color_three.
	for (int slot = 1; slot <= 3; slot++)
		stored.*kSlotColors[slot - 1] = GetParam().stored[slot - 1];
	OpenPanel(stored);
	for (int slot = 1; slot <= 3; slot++) {
		SCOPED_TRACE("slot " + std::to_string(slot));
		const rgb_color color = GetParam().stored[slot - 1];
		// Alpha is left out on purpose: {0, 0, 0, 77} counts as random, {0, 0, 1, 255} does not.
		const bool random = color.red == 0 && color.green == 0 && color.blue == 0;
		EXPECT_EQ(ValueOf(hostWindow, kRandomBoxes[slot - 1]), random ? 1 : 0);
		EXPECT_EQ(IsEnabled(hostWindow, kColorButtons[slot - 1]), !random);
		const BRect swatch = SwatchOf(slot);
		// Besides the middle, one point on the top edge and one on the right edge, each 3 short of
		// a corner, show that the fill reaches the swatch's borders.
		for (BPoint where : {MiddleOf(swatch), BPoint(swatch.left + 3, swatch.top),
				 BPoint(swatch.right, swatch.bottom - 3)})
			EXPECT_EQ(PanelPixel(where), Pixel(color)) << where.x << "," << where.y;
	}
	EXPECT_TRUE(NothingStored());
}

// Between them the two cases put each slot in both states: random, fixed, random in the first and
// fixed, random, fixed in the second. {255, 1, 2, 0} shows that zero alpha alone does not make a
// colour random.
INSTANTIATE_TEST_SUITE_P(StoredColors, SlotDisplayTest,
	testing::Values(SlotCase{{{0, 0, 0, 0}, {10, 200, 30, 255}, {0, 0, 0, 77}}},
		SlotCase{{{255, 1, 2, 0}, {0, 0, 0, 255}, {0, 0, 1, 255}}}));

// Unchecking "Random" gives each slot its own colour, checking it gives black; both are stored.
struct RandomCase {
	int slot;
	// The colour the slot takes when its box is unchecked, whatever it held before.
	rgb_color fixed;
};

void PrintTo(const RandomCase& c, std::ostream* out)
{
	*out << "slot " << c.slot;
}

class RandomBoxTest : public PanelTest, public testing::WithParamInterface<RandomCase> {};

TEST_P(RandomBoxTest, TogglingStoresTheSlotColourAtOnce)
{
	Settings stored;
	// Three different colours, so that a write to the wrong slot shows up in the comparison of the
	// whole Settings.
	stored.color_one = {1, 2, 3, 255};
	stored.color_two = {4, 5, 6, 255};
	stored.color_three = {7, 8, 9, 255};
	const int slot = GetParam().slot;
	// Black makes the box of the tested slot start out checked, so the first click below unchecks
	// it.
	stored.*kSlotColors[slot - 1] = {0, 0, 0, 0};
	OpenPanel(stored);
	const char* box = kRandomBoxes[slot - 1];

	ClickView(hostWindow, box);
	Settings expected = stored;
	expected.*kSlotColors[slot - 1] = GetParam().fixed;
	EXPECT_EQ(Stored(), expected);
	EXPECT_EQ(ValueOf(hostWindow, box), 0);
	EXPECT_TRUE(IsEnabled(hostWindow, kColorButtons[slot - 1]));
	EXPECT_EQ(PanelPixel(MiddleOf(SwatchOf(slot))), Pixel(GetParam().fixed));

	ClickView(hostWindow, box);
	// Checking the box stores opaque black, not the transparent black the test started from, so
	// the expected value is kBlack and not the original colour.
	expected.*kSlotColors[slot - 1] = kBlack;
	EXPECT_EQ(Stored(), expected);
	EXPECT_FALSE(IsEnabled(hostWindow, kColorButtons[slot - 1]));
	EXPECT_EQ(PanelPixel(MiddleOf(SwatchOf(slot))), Pixel(kBlack));
}

INSTANTIATE_TEST_SUITE_P(Slots, RandomBoxTest,
	testing::Values(RandomCase{1, {203, 0, 51, 255}}, RandomCase{2, {255, 255, 255, 255}},
		RandomCase{3, {0, 51, 203, 255}}));

TEST_F(PanelTest, NumberSliderStoresWhenReleased)
{
	Settings stored;
	stored.numfireworks = 55;
	// Differs from the mode of "Mixed", so the menu choice below is a real change.
	stored.color_mode = 2;
	OpenPanel(stored);
	// A stored number beyond the slider's range stays as it is until the slider moves.
	EXPECT_EQ(ValueOf(hostWindow, "numfireworks"), 30);
	EXPECT_EQ(TextOf(hostWindow, "sliderText"), "30");
	// Choosing a mode makes the panel store its settings while the slider shows 30. The number
	// must still be written as 55, which means it is not simply read back from the slider.
	ChooseMenuItem(hostWindow, "ColorModeMenuField", "Mixed");
	EXPECT_EQ(Stored().numfireworks, 55u);

	struct Drag {
		// The sign also picks the end: -50 aims 50 left of the bar's left end, 50 aims 50 right of
		// its right end.
		float towards;  // how far past the bar's end the thumb is dragged
		uint32 expected;
	};
	// The second drag starts where the first one ended, so the thumb's place is looked up again in
	// each round.
	for (const Drag drag : {Drag{-50, 1}, Drag{50, 30}}) {
		hostWindow->Lock();
		BSlider* slider = dynamic_cast<BSlider*>(hostWindow->FindView("numfireworks"));
		const BPoint thumb = slider->ConvertToWindow(MiddleOf(slider->ThumbFrame()));
		const BRect bar = slider->ConvertToWindow(slider->BarFrame());
		// The window needs its own lock to handle the mouse messages, so it has to be released
		// before the input is sent.
		hostWindow->Unlock();
		const BPoint end((drag.towards < 0 ? bar.left : bar.right) + drag.towards, thumb.y);
		display->PressMouse(hostWindow->ConvertToScreen(thumb));
		display->MoveMouse(hostWindow->ConvertToScreen(end));
		display->ReleaseMouse(hostWindow->ConvertToScreen(end));
		// The mouse messages are handled asynchronously; the file and the text may be read once
		// the panel has caught up.
		WaitIdle();
		Settings expected = stored;
		// The menu choice before the loop has already changed the mode from 2 to 3.
		expected.color_mode = 3;
		expected.numfireworks = drag.expected;
		EXPECT_EQ(Stored(), expected);
		EXPECT_EQ(TextOf(hostWindow, "sliderText"), std::to_string(drag.expected));
	}
}

// Each colour mode item stores its mode at once.
struct ModeCase {
	const char* label;
	uint8 mode;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
	*out << c.label;
}

class ColorModeTest : public PanelTest, public testing::WithParamInterface<ModeCase> {};

TEST_P(ColorModeTest, ChoosingAnItemStoresItsMode)
{
	Settings stored;
	// Starts from another mode than the one to be chosen, 1 for mode 0 and 0 for the rest, so that
	// a panel which stored nothing would fail.
	stored.color_mode = GetParam().mode == 0 ? 1 : 0;
	stored.numfireworks = 12;
	OpenPanel(stored);
	ChooseMenuItem(hostWindow, "ColorModeMenuField", GetParam().label);
	Settings expected = stored;
	expected.color_mode = GetParam().mode;
	EXPECT_EQ(Stored(), expected);
	hostWindow->Lock();
	BMenuField* field = dynamic_cast<BMenuField*>(hostWindow->FindView("ColorModeMenuField"));
	EXPECT_STREQ(field->MenuItem()->Label(), GetParam().label);
	hostWindow->Unlock();
}

INSTANTIATE_TEST_SUITE_P(Modes, ColorModeTest,
	testing::Values(ModeCase{"Multi Color(Original)", 0}, ModeCase{"Group Color", 1},
		ModeCase{"Single Color", 2}, ModeCase{"Mixed", 3}));

TEST_F(PanelTest, UnknownStoredModeSurvivesUntilAnItemIsChosen)
{
	Settings stored;
	// No menu item stands for 7. The field falls back to showing the first item's label, but that
	// is display only and must not reach the file.
	stored.color_mode = 7;
	OpenPanel(stored);
	hostWindow->Lock();
	BMenuField* field = dynamic_cast<BMenuField*>(hostWindow->FindView("ColorModeMenuField"));
	EXPECT_STREQ(field->MenuItem()->Label(), "Multi Color(Original)");
	hostWindow->Unlock();

	// An unrelated change that makes the panel store everything, the unknown mode included.
	ClickView(hostWindow, "RandTwo");
	EXPECT_EQ(Stored().color_mode, 7);
	ChooseMenuItem(hostWindow, "ColorModeMenuField", "Group Color");
	EXPECT_EQ(Stored().color_mode, 1);
}

// Slot numbers come from messages; one outside 1..3 must change no slot and harm nothing.
struct BadSlotCase {
	const char* name;
	BMessage message;
};

void PrintTo(const BadSlotCase& c, std::ostream* out)
{
	*out << c.name;
}

class BadSlotTest : public PanelTest, public testing::WithParamInterface<BadSlotCase> {};

TEST_P(BadSlotTest, ChangesNoSlot)
{
	Settings stored;
	stored.color_one = {50, 60, 70, 255};
	stored.color_three = {80, 90, 100, 255};
	OpenPanel(stored);
	Send(GetParam().message);
	// A bad slot number must not open the picker either.
	EXPECT_EQ(FindWindow("ColorSelector"), nullptr);
	EXPECT_EQ(Stored(), stored);
	// The file alone is not enough: a swatch could have been repainted without anything being
	// stored.
	for (int slot = 1; slot <= 3; slot++) {
		const rgb_color color = stored.*kSlotColors[slot - 1];
		EXPECT_EQ(PanelPixel(MiddleOf(SwatchOf(slot))), Pixel(color)) << "slot " << slot;
	}
}

// The first four carry a slot number out of range or none at all. The picker messages name valid
// slots, 1 to 3, but arrive while no picker is open, and the last one arrives without an options
// dialog.
INSTANTIATE_TEST_SUITE_P(Messages, BadSlotTest,
	testing::Values(BadSlotCase{"RandomZero", WithInt8(four_cc("fwrn"), "colornum", 0)},
		BadSlotCase{"RandomFour", WithInt8(four_cc("fwrn"), "colornum", 4)},
		BadSlotCase{"RandomNegative", WithInt8(four_cc("fwrn"), "colornum", -1)},
		BadSlotCase{"RandomMissing", BMessage(four_cc("fwrn"))},
		BadSlotCase{"PickedWithoutPicker", WithInt8(four_cc("coch"), "colornum", 1)},
		BadSlotCase{"OkWithoutPicker", WithInt8(four_cc("cook"), "colornum", 2)},
		BadSlotCase{"CancelWithoutPicker", WithInt8(four_cc("coca"), "colornum", 3)},
		BadSlotCase{"OptionsOkWithoutDialog", BMessage(four_cc("opok"))}));

// The saver's setters, on a panel that is not in a window yet, as the saver calls them.
class DetachedPanelTest : public PanelTest {
protected:
	// gtest makes a new fixture object for each test, so each one starts with a fresh view. It is
	// never attached to a window, so no looper lock guards it and the tests call it directly.
	ConfigView view{BRect(0, 0, 239, 249), "ConfigView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW};

	// Gives the label of the marked mode item, or "" when none is marked.
	std::string MarkedMode()
	{
		BMenuField* field = dynamic_cast<BMenuField*>(view.FindView("ColorModeMenuField"));
		BMenuItem* marked = field->Menu()->FindMarked();
		return marked != nullptr ? marked->Label() : "";
	}
};

// A mode outside 0..3 marks no item and is kept, in its low eight bits, for the next store.
class ColorModeSetterTest : public DetachedPanelTest, public testing::WithParamInterface<int> {};

TEST_P(ColorModeSetterTest, ModeOutsideTheMenuKeepsTheMarks)
{
	// Marks "Single Color" first, so there is a mark that the out-of-range mode could wrongly
	// clear or move.
	view.SetColorMode(2);
	view.SetColorMode(GetParam());
	EXPECT_EQ(MarkedMode(), "Single Color");
	ASSERT_TRUE(view.WritePrefs());
	// The cast keeps the low eight bits: -1 is stored as 255 and 258 as 2, while 4, 7 and 255 stay
	// as they are.
	EXPECT_EQ(Stored().color_mode, uint8(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Modes, ColorModeSetterTest, testing::Values(-1, 4, 7, 255, 258));

TEST_F(DetachedPanelTest, SlotOutsideOneToThreeChangesNoSlot)
{
	view.SetColor(1, make_color(1, 2, 3));
	// Black, so the box of slot 2 ends up checked without a call to SetUseRandom; the other two
	// stay unchecked.
	view.SetColor(2, make_color(0, 0, 0));
	view.SetColor(3, make_color(4, 5, 6));
	// 0 and 4 lie just outside the range, -1 and 1000 further off. No slot holds 9, 9, 9, so a
	// write that lands in one of them is noticed.
	for (int slot : {0, 4, -1, 1000}) {
		view.SetColor(slot, make_color(9, 9, 9));
		view.SetUseRandom(slot);
	}
	ASSERT_TRUE(view.WritePrefs());
	const Settings stored = Stored();
	EXPECT_EQ(stored.color_one, make_color(1, 2, 3));
	EXPECT_EQ(stored.color_two, make_color(0, 0, 0));
	EXPECT_EQ(stored.color_three, make_color(4, 5, 6));
	const int32 expectedBoxes[3] = {0, 1, 0};
	for (int slot = 1; slot <= 3; slot++) {
		BControl* box = dynamic_cast<BControl*>(view.FindView(kRandomBoxes[slot - 1]));
		EXPECT_EQ(box->Value(), expectedBoxes[slot - 1]) << "slot " << slot;
	}
}

TEST_F(DetachedPanelTest, NumberOutsideTheSliderIsStoredUnchanged)
{
	// One below the slider's minimum. Slider and text show 1, yet the 0 is what gets stored, as
	// with a number above the maximum.
	view.SetNumFireWorks(0);
	BControl* slider = dynamic_cast<BControl*>(view.FindView("numfireworks"));
	EXPECT_EQ(slider->Value(), 1);
	EXPECT_EQ(std::string(dynamic_cast<BStringView*>(view.FindView("sliderText"))->Text()), "1");
	ASSERT_TRUE(view.WritePrefs());
	EXPECT_EQ(Stored().numfireworks, 0u);
}

TEST_F(DetachedPanelTest, WritePrefsReportsAStoreThatCannotBeOpened)
{
	// A settings directory below a plain file cannot exist, for root too.
	const std::string blocker = settingsHome.Root() + "/file";
	// The temporary stream is closed at the end of this statement, so the file is on disk before a
	// path below it is used.
	std::ofstream(blocker) << "x";
	settingsHome.SetConfigHome(blocker + "/config");
	EXPECT_FALSE(view.WritePrefs());
}

// Asking twice, as two quick clicks can before the first window takes the input, opens one
// window, and its buttons close it.
struct TwiceCase {
	uint32 what;
	const char* title;
	// Name of the button that closes the window.
	const char* closer;
};

void PrintTo(const TwiceCase& c, std::ostream* out)
{
	*out << c.title;
}

class OpenTwiceTest : public PanelTest, public testing::WithParamInterface<TwiceCase> {};

TEST_P(OpenTwiceTest, OpensOneWindow)
{
	OpenPanel();
	// Holding the lock keeps the window from handling the first request before the second is
	// queued. Without it the first window might already be open when the second message is sent,
	// and the quick double click would not be reproduced.
	hostWindow->Lock();
	BMessenger panel(Panel());
	for (int i = 0; i < 2; i++) {
		BMessage open = WithInt8(GetParam().what, "colornum", 1);
		panel.SendMessage(&open);
	}
	hostWindow->Unlock();
	WaitIdle();
	// Windows are counted by title because FindWindow returns a single window and would not reveal
	// a second one. Each match adds 1.
	int32 open = 0;
	for (int32 i = 0; i < be_app->CountWindows(); i++)
		open += std::string(be_app->WindowAt(i)->Title()) == GetParam().title;
	EXPECT_EQ(open, 1);
	BWindow* window = FindWindow(GetParam().title);
	ASSERT_NE(window, nullptr);
	ClickView(window, GetParam().closer);
	// With one window open, a single click on its button must leave none with that title.
	EXPECT_EQ(FindWindow(GetParam().title), nullptr);
	EXPECT_TRUE(NothingStored());
}

INSTANTIATE_TEST_SUITE_P(Windows, OpenTwiceTest,
	testing::Values(TwiceCase{four_cc("fwcl"), "ColorSelector", "Cancel"},
		TwiceCase{four_cc("ochg"), "Misc. Options", "Cancel"}));

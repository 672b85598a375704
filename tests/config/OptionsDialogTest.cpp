/*
 * Tests the options dialog by opening it from the panel's button, working its controls and
 * comparing the stored Settings once it closes. Most tests start from Unusual(), whose values
 * differ from the defaults, so a value that was reset or not loaded is noticed. Changes stay
 * inside the dialog until OK; Cancel and Defaults by themselves write nothing. OK turns the
 * controls back into settings, and the parameterized tests pin down that conversion for the delay,
 * the clear-screen text and the gravity menu.
 */
#include "PanelTest.h"

#include <interface/Alert.h>
#include <interface/Box.h>
#include <interface/Menu.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/Slider.h>

#include <string>

namespace {

// View names, not labels: the box named "Massive" is labelled "Starburst" and "Multi" is labelled
// "Two Stage".
const char* const kKindBoxes[4] = {"Standard", "Swirlie", "Massive", "Multi"};
// Runs parallel to kKindBoxes: entry i is the setting behind box i, so both arrays must keep the
// same order.
bool Settings::*const kKinds[4] = {&Settings::standard, &Settings::swirlie, &Settings::massive,
	&Settings::multi};

// Stored values that differ from the defaults in every key.
Settings Unusual()
{
	Settings stored;
	stored.numfireworks = 21;
	stored.gravity = 2.0;
	// In microseconds; the dialog's slider shows it as 10 milliseconds.
	stored.updatespeed = 10000;
	stored.clearscreen = 7;
	stored.standard = false;
	// Just this kind and multi are on. The test for OK without a kind relies on that when it
	// unchecks these two.
	stored.swirlie = true;
	stored.massive = false;
	stored.multi = true;
	stored.color_one = {1, 2, 3, 255};
	stored.color_two = {0, 0, 0, 0};
	stored.color_three = {7, 8, 9, 255};
	stored.color_mode = 2;
	return stored;
}

class OptionsDialogTest : public PanelTest {
protected:
	// ASSERT macros need a function returning void, so a missing window is only recorded here and
	// the callers stop on the null pointer themselves.
	BWindow* OpenOptions()
	{
		ClickView(hostWindow, "MiscOptions");
		BWindow* options = FindWindow("Misc. Options");
		EXPECT_NE(options, nullptr);
		return options;
	}

	// The label of the marked gravity item, or "" for none.
	std::string MarkedGravity(BWindow* options)
	{
		// The label is copied into a string inside the callback, so nothing that belongs to the
		// menu is used after Inspect returns.
		return Inspect<BMenuField, std::string>(options, "GravityMenuField", [](BMenuField& field) {
			BMenuItem* marked = field.Menu()->FindMarked();
			return std::string(marked != nullptr ? marked->Label() : "");
		});
	}

	// The slider value and the gravity item are passed in and not worked out from the settings, so
	// the tests state the conversion themselves, such as 10000 to 10 and 2.0 to "High".
	void ExpectShows(BWindow* options, const Settings& settings, int32 sliderValue,
		const std::string& gravityItem)
	{
		for (int kind = 0; kind < 4; kind++)
			EXPECT_EQ(ValueOf(options, kKindBoxes[kind]), settings.*kKinds[kind] ? 1 : 0)
				<< kKindBoxes[kind];
		EXPECT_EQ(ValueOf(options, "updateSpeed"), sliderValue);
		EXPECT_EQ(MarkedGravity(options), gravityItem);
		EXPECT_EQ(TextOf(options, "clearScreen"), std::to_string(settings.clearscreen));
	}

	// Drags the update-delay slider's thumb past one end of its bar.
	void DragSliderToEnd(BWindow* options, bool high)
	{
		options->Lock();
		BSlider* slider = dynamic_cast<BSlider*>(options->FindView("updateSpeed"));
		const BPoint thumb = slider->ConvertToWindow(MiddleOf(slider->ThumbFrame()));
		const BRect bar = slider->ConvertToWindow(slider->BarFrame());
		// Released before the input is sent, because the dialog needs the lock to handle the mouse
		// messages.
		options->Unlock();
		// 40 beyond the bar, so the value has to stop at the end of the range, 1 or 100.
		const BPoint end(high ? bar.right + 40 : bar.left - 40, thumb.y);
		display->PressMouse(options->ConvertToScreen(thumb));
		display->MoveMouse(options->ConvertToScreen(end));
		display->ReleaseMouse(options->ConvertToScreen(end));
		WaitIdle();
	}

	void TypeClearScreen(BWindow* options, const char* text)
	{
		ClickView(options, "clearScreen");
		// Control-A selects the old text, so what follows replaces it and is not added to it.
		display->PressKey("a", B_CONTROL_KEY);
		// Empty text gives TypeText nothing to type and would leave the old number standing, so
		// the selection is deleted with backspace.
		if (*text == '\0')
			display->PressKey("\b");
		else
			display->TypeText(text);
		WaitIdle();
	}
};

}  // namespace

TEST_F(OptionsDialogTest, OpensWithTheStoredValuesAndLayout)
{
	OpenPanel(Unusual());
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(options->Frame(), BRect(300, 300, 530, 560));
	// A modal window for the application blocks input to its other windows, the settings window
	// among them, while the dialog is open.
	EXPECT_EQ(options->Feel(), B_MODAL_APP_WINDOW_FEEL);
	ExpectShows(options, Unusual(), 10, "High");

	struct Child {
		const char* name;
		const char* label;
		BRect frame;
	};
	// Looked up by name below, so the order of the rows does not matter.
	const Child children[] = {
		{"Standard", "Standard", BRect(5, 15, 75, 35)},
		{"Swirlie", "Swirlie", BRect(5, 45, 75, 65)},
		{"Massive", "Starburst", BRect(80, 15, 150, 35)},
		{"Multi", "Two Stage", BRect(80, 45, 155, 65)},
		{"updateSpeed", "Update Delay(Speed):", BRect(5, 95, 200, 125)},
		{"GravityMenuField", "Gravity:", BRect(5, 155, 200, 180)},
		{"clearScreen", "Clear screen after how many frames:", BRect(5, 185, 220, 205)},
		{"Cancel", "Cancel", BRect(5, 225, 65, 250)},
		{"OK", "OK", BRect(75, 225, 135, 250)},
		{"Defaults", "Defaults", BRect(145, 225, 205, 250)},
	};
	options->Lock();
	// The box is a BBox and not a BControl, so it is checked apart from the table.
	BBox* box = dynamic_cast<BBox*>(options->FindView("FireworkTypes"));
	ASSERT_NE(box, nullptr);
	EXPECT_STREQ(box->Label(), "Firework Types");
	EXPECT_EQ(box->Frame(), BRect(5, 5, 175, 80));
	for (const Child& child : children) {
		BControl* control = dynamic_cast<BControl*>(options->FindView(child.name));
		ASSERT_NE(control, nullptr) << child.name;
		EXPECT_STREQ(control->Label(), child.label);
		EXPECT_EQ(control->Frame(), child.frame) << child.name;
	}
	options->Unlock();

	ClickView(options, "Cancel");
	EXPECT_EQ(FindWindow("Misc. Options"), nullptr);
	EXPECT_TRUE(NothingStored());
}

// The slider shows the delay in whole milliseconds within 1..100; OK stores what it shows.
struct DelayCase {
	uint32 stored;
	// In milliseconds, unlike the stored and expected values around it.
	int32 shown;
	int drag;  // -1: to the low end, 1: to the high end, 0: not moved
	uint32 expected;
};

void PrintTo(const DelayCase& c, std::ostream* out)
{
	*out << c.stored << " dragged " << c.drag;
}

class UpdateDelayTest : public OptionsDialogTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(UpdateDelayTest, OkStoresTheSliderInMicroseconds)
{
	// Two kinds are switched on here, so OK is accepted and does not raise the alert.
	Settings stored = Unusual();
	stored.updatespeed = GetParam().stored;
	OpenPanel(stored);
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(ValueOf(options, "updateSpeed"), GetParam().shown);
	if (GetParam().drag != 0)
		DragSliderToEnd(options, GetParam().drag > 0);
	ClickView(options, "OK");
	EXPECT_EQ(FindWindow("Misc. Options"), nullptr);
	Settings expected = stored;
	expected.updatespeed = GetParam().expected;
	EXPECT_EQ(Stored(), expected);
}

// Conversion drops the fraction and then limits the result, and OK writes it back even if the
// slider was not touched: 2500 shows as 2 and becomes 2000, 250000 shows as 100 and becomes
// 100000, 500 would be 0, shows as 1 and becomes 1000.
INSTANTIATE_TEST_SUITE_P(Delays, UpdateDelayTest,
	testing::Values(DelayCase{50000, 50, 0, 50000}, DelayCase{50000, 50, -1, 1000},
		DelayCase{50000, 50, 1, 100000}, DelayCase{2500, 2, 0, 2000},
		DelayCase{250000, 100, 0, 100000}, DelayCase{500, 1, 0, 1000}));

TEST_F(OptionsDialogTest, OkWithNoKindAlertsAndKeepsTheDialog)
{
	OpenPanel(Unusual());
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	// These are the two kinds that Unusual() switches on, so no box is left checked.
	for (const char* box : {"Swirlie", "Multi"})
		ClickView(options, box);
	ClickView(options, "OK");
	BAlert* alert = dynamic_cast<BAlert*>(FindWindow("Problem"));
	ASSERT_NE(alert, nullptr);
	EXPECT_STREQ(alert->Text(), "You must select at least one firework type!");
	EXPECT_EQ(alert->Type(), B_STOP_ALERT);
	EXPECT_EQ(alert->CountButtons(), 1);
	ASSERT_TRUE(AnswerAlert("Problem", 0));
	WaitIdle();
	EXPECT_EQ(FindWindow("Problem"), nullptr);
	// Comparing the pointer shows that the same dialog stayed open, not that another one was
	// opened in its place.
	ASSERT_EQ(FindWindow("Misc. Options"), options);
	// The refused OK must leave the boxes as the user set them and not restore the stored ones.
	for (const char* box : kKindBoxes)
		EXPECT_EQ(ValueOf(options, box), 0) << box;
	EXPECT_TRUE(NothingStored());

	// One kind is enough for OK to go through, which also shows that the dialog still works after
	// the alert.
	ClickView(options, "Massive");
	ClickView(options, "OK");
	EXPECT_EQ(FindWindow("Misc. Options"), nullptr);
	Settings expected = Unusual();
	expected.swirlie = false;
	expected.multi = false;
	expected.massive = true;
	EXPECT_EQ(Stored(), expected);
}

TEST_F(OptionsDialogTest, DefaultsThenCancelStoresNothing)
{
	OpenPanel(Unusual());
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	ClickView(options, "Defaults");
	// A default-constructed Settings holds the defaults: its delay shows as 50 and its gravity as
	// "Normal".
	ExpectShows(options, Settings(), 50, "Normal");
	EXPECT_TRUE(NothingStored());
	ClickView(options, "Cancel");
	EXPECT_TRUE(NothingStored());

	// A reopened dialog has to load the stored values again and not the defaults left over from
	// the cancelled one.
	options = OpenOptions();
	ASSERT_NE(options, nullptr);
	ExpectShows(options, Unusual(), 10, "High");
	ClickView(options, "Cancel");
	EXPECT_TRUE(NothingStored());
}

TEST_F(OptionsDialogTest, DefaultsThenOkStoresTheDefaultOptionsAndKeepsTheRest)
{
	OpenPanel(Unusual());
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	ClickView(options, "Defaults");
	ClickView(options, "OK");
	// Starts from the unusual values because the number of fireworks, the colours and the colour
	// mode are not part of this dialog and must survive.
	Settings expected = Unusual();
	expected.standard = expected.swirlie = expected.massive = expected.multi = true;
	// Written out as numbers, so a change to the defaults in Settings has to be repeated here.
	expected.updatespeed = 50000;
	expected.gravity = 1.0;
	expected.clearscreen = 0;
	EXPECT_EQ(Stored(), expected);
}

// The clear-screen text is read as a 32-bit unsigned number the C library's way.
struct ClearScreenCase {
	const char* text;
	uint32 expected;
};

void PrintTo(const ClearScreenCase& c, std::ostream* out)
{
	*out << '"' << c.text << '"';
}

class ClearScreenTest : public OptionsDialogTest,
						public testing::WithParamInterface<ClearScreenCase> {};

TEST_P(ClearScreenTest, OkParsesTheText)
{
	OpenPanel(Unusual());
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	TypeClearScreen(options, GetParam().text);
	// Makes sure the typing replaced the old 7 before the parsing is judged.
	EXPECT_EQ(TextOf(options, "clearScreen"), GetParam().text);
	ClickView(options, "OK");
	Settings expected = Unusual();
	expected.clearscreen = GetParam().expected;
	EXPECT_EQ(Stored(), expected);
}

// Leading blanks and a sign are accepted and reading stops at the first character that is no
// digit, so "12abc" gives 12, "1 2" gives 1, and text without a number gives 0. A minus sign wraps
// around 2^32: "-2" becomes 4294967296 - 2 = 4294967294. A number too large stops at 4294967295
// and does not wrap.
INSTANTIATE_TEST_SUITE_P(Texts, ClearScreenTest,
	testing::Values(ClearScreenCase{"abc", 0}, ClearScreenCase{"-1", 4294967295u},
		ClearScreenCase{"12abc", 12}, ClearScreenCase{"", 0}, ClearScreenCase{"  42", 42},
		ClearScreenCase{"+9", 9}, ClearScreenCase{"-2", 4294967294u},
		ClearScreenCase{"4294967295", 4294967295u}, ClearScreenCase{"99999999999", 4294967295u},
		ClearScreenCase{"1 2", 1}));

// Gravity: the three items set their values; a stored value none of them matches survives OK.
struct GravityCase {
	double stored;
	// An empty string means that no item is marked.
	const char* marked;
	const char* chosen;  // nullptr: the menu is left alone
	double expected;
};

void PrintTo(const GravityCase& c, std::ostream* out)
{
	*out << c.stored << " choosing " << (c.chosen != nullptr ? c.chosen : "nothing");
}

class GravityTest : public OptionsDialogTest, public testing::WithParamInterface<GravityCase> {};

TEST_P(GravityTest, OkStoresTheMarkedItem)
{
	Settings stored = Unusual();
	// Replaces the 2.0 from Unusual(), so each case starts from its own gravity.
	stored.gravity = GetParam().stored;
	OpenPanel(stored);
	BWindow* options = OpenOptions();
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(MarkedGravity(options), GetParam().marked);
	if (GetParam().chosen != nullptr)
		ChooseMenuItem(options, "GravityMenuField", GetParam().chosen);
	ClickView(options, "OK");
	Settings expected = stored;
	expected.gravity = GetParam().expected;
	EXPECT_EQ(Stored(), expected);
}

// Low, Normal and High stand for 0.5, 1.0 and 2.0. The first two cases start from 1.5, which marks
// no item: left alone it is stored again as 1.5, and choosing "High" replaces it with 2.0.
INSTANTIATE_TEST_SUITE_P(Gravities, GravityTest,
	testing::Values(GravityCase{1.5, "", nullptr, 1.5}, GravityCase{1.5, "", "High", 2.0},
		GravityCase{0.5, "Low", nullptr, 0.5}, GravityCase{1.0, "Normal", "Low", 0.5},
		GravityCase{2.0, "High", "Normal", 1.0}));

// The picker, the options dialog and the panel's alerts behave as a desktop's own dialogs: keys
// and the window manager's close answer them, they belong to the window they came from, and the
// labels of a kind look alike across the panel and its dialogs.
#include "PanelTest.h"

#include <interface/Alert.h>
#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/ColorControl.h>
#include <interface/Slider.h>
#include <interface/TextControl.h>

#include <string>
#include <vector>

namespace {

Settings ThreeColors()
{
	Settings stored;
	stored.color_one = {10, 20, 30, 255};
	stored.color_two = {40, 50, 60, 255};
	stored.color_three = {70, 80, 90, 255};
	return stored;
}

class PanelDialogTest : public PanelTest {
protected:
	BWindow* Open(const char* button, const char* title)
	{
		ClickView(hostWindow, button);
		BWindow* window = FindWindow(title);
		EXPECT_NE(window, nullptr) << title;
		return window;
	}

	// Drags the picker's own swatch out and drops it at a panel point, as the user may while
	// the picker is open.
	void DropPickerColor(BWindow* picker, BPoint where)
	{
		picker->Lock();
		BColorControl* control = dynamic_cast<BColorControl*>(picker->FindView("ColorChoose"));
		const BPoint swatch = control->ConvertToScreen(MiddleOf(control->SwatchFrame()));
		picker->Unlock();
		display->PressMouse(swatch);
		display->MoveMouse(swatch + BPoint(10, 10));
		WaitIdle();
		MovePointerTo(where);
		display->ReleaseMouse(hostWindow->ConvertToScreen(where + BPoint(10, 10)));
		WaitIdle();
	}

	static void ExpectCentredOver(BWindow* window, BWindow* parent)
	{
		const BRect frame = window->Frame();
		const BRect over = parent->Frame();
		EXPECT_NEAR(frame.left + frame.Width() / 2, over.left + over.Width() / 2, 1);
		EXPECT_NEAR(frame.top + frame.Height() / 2, over.top + over.Height() / 2, 1);
	}
};

}  // namespace

// Enter is OK; Esc and the window manager's close are Cancel, in both dialogs.
TEST_F(PanelDialogTest, EnterIsOkEscapeAndCloseAreCancel)
{
	enum Answer { enter, escape, close };
	struct Case {
		const char* button;
		const char* title;
		Answer answer;
	};
	const Case cases[] = {
		{"Color1Button", "ColorSelector", enter},
		{"Color1Button", "ColorSelector", escape},
		{"Color1Button", "ColorSelector", close},
		{"MiscOptions", "Misc. Options", enter},
		{"MiscOptions", "Misc. Options", escape},
		{"MiscOptions", "Misc. Options", close},
	};
	const char* answers[] = {"Enter", "Esc", "close"};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.title) + ", " + answers[c.answer]);
		const Settings stored = ThreeColors();
		OpenPanel(stored);
		BWindow* dialog = Open(c.button, c.title);
		ASSERT_NE(dialog, nullptr);
		// A change in the dialog: the red ramp's right end, or "Swirlie" off.
		Settings changed = stored;
		if (std::string(c.title) == "ColorSelector") {
			dialog->Lock();
			BColorControl* control = dynamic_cast<BColorControl*>(dialog->FindView("ColorChoose"));
			const BRect ramp = control->RampFrame(0);
			const BPoint end = control->ConvertToWindow(BPoint(ramp.right, MiddleOf(ramp).y));
			dialog->Unlock();
			Click(dialog, end);
			changed.color_one.red = 255;
		} else {
			ClickView(dialog, "Swirlie");
			changed.swirlie = false;
		}
		if (c.answer == close)
			display->RequestClose(dialog);
		else
			display->PressKey(c.answer == enter ? "\n" : "\x1b");
		WaitIdle();
		EXPECT_EQ(FindWindow(c.title), nullptr) << "the dialog is still open";
		EXPECT_EQ(Stored(), c.answer == enter ? changed : stored);
		EXPECT_EQ(SwatchColor(1), c.answer == enter ? changed.color_one : stored.color_one);
	}
}

// Esc, or the window manager's close, on the alert that asks for the slot of a drop answers
// none of its buttons: no slot takes the colour.
TEST_F(PanelDialogTest, EscapeOnTheColorSlotAlertSetsNoSlot)
{
	for (bool close : {false, true}) {
		SCOPED_TRACE(close ? "close" : "Esc");
		const Settings stored = ThreeColors();
		OpenPanel(stored);
		DropColor(make_color(200, 100, 0), BPoint(125, 57));
		BWindow* alert = FindWindow("Color Slot");
		ASSERT_NE(dynamic_cast<BAlert*>(alert), nullptr);
		if (close)
			display->RequestClose(alert);
		else
			display->PressKey("\x1b");
		WaitIdle();
		EXPECT_EQ(FindWindow("Color Slot"), nullptr);
		EXPECT_EQ(Stored(), stored);
		for (int slot = 1; slot <= 3; slot++)
			EXPECT_EQ(SwatchColor(slot), stored.*kSlotColors[slot - 1]) << "slot " << slot;
	}
}

// A number typed into a channel field counts when OK is clicked straight away.
TEST_F(PanelDialogTest, ATypedChannelCountsOnOk)
{
	for (const char* field : {"_red", "_green", "_blue"}) {
		SCOPED_TRACE(field);
		const Settings stored = ThreeColors();
		OpenPanel(stored);
		BWindow* picker = Open("Color2Button", "ColorSelector");
		ASSERT_NE(picker, nullptr);
		ClickView(picker, field);
		display->PressKey("a", B_CONTROL_KEY);
		display->TypeText("123");
		WaitIdle();
		ClickView(picker, "OK");
		Settings expected = stored;
		uint8* channel = std::string(field) == "_red" ? &expected.color_two.red
			: std::string(field) == "_green"          ? &expected.color_two.green
													  : &expected.color_two.blue;
		*channel = 123;
		EXPECT_EQ(Stored(), expected);
		EXPECT_EQ(SwatchColor(2), expected.color_two);
	}
}

// A drop while the picker is open is stored at once; Cancel in the picker then leaves the panel
// showing what the file holds, whichever swatch took the drop.
TEST_F(PanelDialogTest, CancelAfterADropLeavesThePanelAndTheFileAgreeing)
{
	for (int dropSlot : {1, 2}) {
		SCOPED_TRACE("dropped on swatch " + std::to_string(dropSlot));
		const Settings stored = ThreeColors();
		OpenPanel(stored);
		BWindow* picker = Open("Color1Button", "ColorSelector");
		ASSERT_NE(picker, nullptr);
		// The picker's colour, previewed in slot 1: green at its top.
		picker->Lock();
		BColorControl* control = dynamic_cast<BColorControl*>(picker->FindView("ColorChoose"));
		const BRect ramp = control->RampFrame(1);
		const BPoint end = control->ConvertToWindow(BPoint(ramp.right, MiddleOf(ramp).y));
		picker->Unlock();
		Click(picker, end);
		DropPickerColor(picker, MiddleOf(SwatchOf(dropSlot)));
		EXPECT_EQ(Stored().*kSlotColors[dropSlot - 1], make_color(10, 255, 30, 255));
		ClickView(picker, "Cancel");
		ASSERT_EQ(FindWindow("ColorSelector"), nullptr);
		const Settings now = Stored();
		for (int slot = 1; slot <= 3; slot++)
			EXPECT_EQ(SwatchColor(slot), now.*kSlotColors[slot - 1]) << "slot " << slot;
		EXPECT_EQ(now.color_one, dropSlot == 1 ? make_color(10, 255, 30, 255) : stored.color_one)
			<< "the preview was stored, or the drop was undone";
	}
}

// The dialogs are dialogs of the settings window; an alert opens over the window it belongs to:
// the "Problem" alert over the options dialog, the "Color Slot" alert over the settings window.
TEST_F(PanelDialogTest, DialogsAndAlertsBelongToTheirWindows)
{
	OpenPanel(ThreeColors());
	BWindow* picker = Open("Color1Button", "ColorSelector");
	ASSERT_NE(picker, nullptr);
	EXPECT_EQ(display->ParentOf(picker), BMessenger(hostWindow));
	display->PressKey("\x1b");
	WaitIdle();

	BWindow* options = Open("MiscOptions", "Misc. Options");
	ASSERT_NE(options, nullptr);
	EXPECT_EQ(display->ParentOf(options), BMessenger(hostWindow));
	options->Lock();
	for (const char* kind : {"Standard", "Swirlie", "Massive", "Multi"})
		dynamic_cast<BCheckBox*>(options->FindView(kind))->SetValue(0);
	options->Unlock();
	ClickView(options, "OK");
	BWindow* problem = FindWindow("Problem");
	ASSERT_NE(dynamic_cast<BAlert*>(problem), nullptr);
	EXPECT_EQ(display->ParentOf(problem), BMessenger(options));
	ExpectCentredOver(problem, options);
	ASSERT_TRUE(AnswerAlert("Problem", 0));
	display->PressKey("\x1b");
	WaitIdle();
	ASSERT_EQ(FindWindow("Misc. Options"), nullptr);

	DropColor(make_color(200, 100, 0), BPoint(125, 57));
	BWindow* slot = FindWindow("Color Slot");
	ASSERT_NE(dynamic_cast<BAlert*>(slot), nullptr);
	// Not over the window the colour came from, though that one was clicked last.
	EXPECT_EQ(display->ParentOf(slot), BMessenger(hostWindow));
	ExpectCentredOver(slot, hostWindow);
	ASSERT_TRUE(AnswerAlert("Color Slot", 2));
}

// Like labels are drawn at one size across the panel and its dialogs, and each fits its frame.
TEST_F(PanelDialogTest, LikeLabelsShareOneSize)
{
	OpenPanel(ThreeColors());
	BWindow* options = Open("MiscOptions", "Misc. Options");
	ASSERT_NE(options, nullptr);
	struct Label {
		BWindow* window;
		const char* name;
	};
	const std::vector<std::vector<Label>> kinds = {
		{{hostWindow, "RandOne"}, {hostWindow, "RandTwo"}, {hostWindow, "RandThree"},
			{options, "Standard"}, {options, "Swirlie"}, {options, "Massive"}, {options, "Multi"}},
		{{hostWindow, "numfireworks"}, {hostWindow, "ColorModeMenuField"}, {options, "updateSpeed"},
			{options, "GravityMenuField"}, {options, "clearScreen"}},
		{{hostWindow, "Color1Button"}, {hostWindow, "MiscOptions"}, {options, "Cancel"},
			{options, "OK"}, {options, "Defaults"}},
	};
	for (const std::vector<Label>& kind : kinds) {
		std::vector<float> sizes;
		for (const Label& label : kind) {
			sizes.push_back(Inspect<BControl, float>(label.window, label.name, [](BControl& c) {
				const BFont font = c.LabelFont();
				EXPECT_LE(font.StringWidth(c.Label()), c.LabelFrame().Width() + 1)
					<< "\"" << c.Label() << "\" does not fit";
				return font.Size();
			}));
		}
		EXPECT_EQ(std::vector<float>(sizes.size(), sizes.front()), sizes)
			<< "the " << kind.front().name << " kind";
	}
}

// The limit labels under a slider's hash marks stay clear of them: the row below the marks
// holds nothing.
TEST_F(PanelDialogTest, LimitLabelsSitClearOfTheHashMarks)
{
	OpenPanel(ThreeColors());
	BWindow* options = Open("MiscOptions", "Misc. Options");
	ASSERT_NE(options, nullptr);
	for (BWindow* window : {hostWindow, options}) {
		const char* name = window == hostWindow ? "numfireworks" : "updateSpeed";
		SCOPED_TRACE(name);
		window->Lock();
		BSlider* slider = dynamic_cast<BSlider*>(window->FindView(name));
		const BRect marks = slider->ConvertToWindow(slider->HashMarksFrame());
		const BRect frame = slider->ConvertToWindow(slider->Bounds());
		const BRect thumb = slider->ConvertToWindow(slider->ThumbFrame());
		window->Unlock();
		const Canvas pixels = display->Pixels(window);
		const int32 below = int32(marks.bottom) + 1;
		int32 inked = 0;
		for (int32 x = int32(frame.left); x <= int32(frame.right); x++) {
			// The thumb's base reaches down past the marks.
			if (x < thumb.left || x > thumb.right)
				inked += pixels.PixelAt(x, below) != 0xd8d8d8u;
		}
		EXPECT_EQ(inked, 0) << "the labels touch the marks";
		// The labels are there, below.
		int32 labels = 0;
		for (int32 y = below + 1; y <= int32(frame.bottom); y++)
			for (int32 x = int32(frame.left); x <= int32(frame.right); x++)
				labels += pixels.PixelAt(x, y) != 0xd8d8d8u;
		EXPECT_GT(labels, 0);
	}
}

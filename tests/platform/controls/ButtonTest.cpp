/*
 * Drives buttons and check boxes with simulated mouse and key input and checks both the messages
 * that reach the recorder and the value each control holds. A test opens a window, adds a control,
 * targets it at the recorder, feeds input and then counts messages by their `what` code. The mouse
 * helpers and Focus wait until the display is idle, so results can be read straight after them;
 * keys sent through Display() need an Idle() of their own. The recorder is not emptied within a
 * test, so counts add up from step to step.
 */
#include "ControlsTest.h"

#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/TextControl.h>

namespace {

constexpr uint32 kPressed = four_cc("prss");
constexpr uint32 kDefault = four_cc("dflt");
constexpr uint32 kToggled = four_cc("togl");

using ButtonTest = ControlsTest;

int32 Count(const std::vector<BMessage>& messages, uint32 what)
{
	int32 count = 0;
	for (const BMessage& message : messages)
		count += message.what == what;
	return count;
}

TEST_F(ButtonTest, AClickReachesTheTarget)
{
	BWindow* window = NewWindow();
	BButton* button =
		Add(window, new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPressed)));
	button->SetTarget(recorder);
	// The point is in the button's own coordinates: with the window at (100, 100) and the button
	// at (10, 10) this is (150, 122) on the screen.
	Click(button, BPoint(40, 12));
	EXPECT_EQ(Count(recorder->Messages(), kPressed), 1);
}

TEST_F(ButtonTest, OnlyAReleaseInsideInvokes)
{
	struct Case {
		const char* name;
		BPoint release;
		int32 expected;
	};
	// The frame runs from 10 to 90 and from 10 to 35, so the button's own bounds are 0 to 80 by 0
	// to 25, both ends included. (80, 25) is therefore the last point inside and x = 81 the first
	// one outside.
	const Case cases[] = {
		{"inside", BPoint(5, 5), 1},
		{"on the edge", BPoint(80, 25), 1},
		{"right of it", BPoint(81, 10), 0},
		{"far away", BPoint(300, 200), 0},
	};
	BWindow* window = NewWindow();
	BButton* button =
		Add(window, new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPressed)));
	button->SetTarget(recorder);
	// A running total, because the recorder keeps the messages of earlier cases: 1, 2, 2, 2.
	int32 expected = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Press(button, BPoint(40, 12));
		// The window's thread handles the input, so the value is read under the window lock. The
		// lock has to be given back before Release, which waits for that thread to finish its
		// work.
		window->Lock();
		EXPECT_EQ(button->Value(), B_CONTROL_ON);  // drawn pressed
		window->Unlock();
		Release(button, c.release);
		expected += c.expected;
		EXPECT_EQ(Count(recorder->Messages(), kPressed), expected);
		// The button comes up again whether or not the release invoked it.
		window->Lock();
		EXPECT_EQ(button->Value(), B_CONTROL_OFF);
		window->Unlock();
	}
}

TEST_F(ButtonTest, ADisabledButtonTakesNoClick)
{
	BWindow* window = NewWindow();
	BButton* button =
		Add(window, new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPressed)));
	button->SetTarget(recorder);
	window->Lock();
	button->SetEnabled(false);
	window->Unlock();
	Click(button, BPoint(40, 12));
	EXPECT_EQ(Count(recorder->Messages(), kPressed), 0);
}

TEST_F(ButtonTest, SpaceAndEnterPressTheFocusedButton)
{
	BWindow* window = NewWindow();
	BButton* button =
		Add(window, new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPressed)));
	button->SetTarget(recorder);
	Focus(button);
	Display().PressKey(" ");
	// Space and Enter invoke once each and the letter that follows does not, which makes two
	// messages.
	Display().PressKey("\n");
	Display().PressKey("x");
	Idle();
	EXPECT_EQ(Count(recorder->Messages(), kPressed), 2);
}

TEST_F(ButtonTest, EnterPressesTheDefaultButtonFromAnotherControl)
{
	BWindow* window = NewWindow();
	// The two buttons carry different codes, so the counts tell which of them was invoked.
	BButton* other =
		Add(window, new BButton(BRect(10, 10, 90, 35), "other", "Other", new BMessage(kPressed)));
	BButton* ok =
		Add(window, new BButton(BRect(100, 10, 180, 35), "ok", "OK", new BMessage(kDefault)));
	BTextControl* text =
		Add(window, new BTextControl(BRect(10, 50, 180, 70), "text", "Text", "", nullptr));
	other->SetTarget(recorder);
	ok->SetTarget(recorder);
	window->Lock();
	ok->MakeDefault(true);
	EXPECT_EQ(window->DefaultButton(), ok);
	window->Unlock();
	// With the focus in the text field, Enter can only reach a button through its role as the
	// window's default.
	Focus(text);
	Display().PressKey("\n");
	Idle();
	EXPECT_EQ(Count(recorder->Messages(), kDefault), 1);
	EXPECT_EQ(Count(recorder->Messages(), kPressed), 0);

	// Only one button is the default at a time, so making `other` the default takes the role from
	// `ok`. The focus is still in the text field, and the second Enter brings the count of
	// kPressed from 0 to 1.
	window->Lock();
	other->MakeDefault(true);
	EXPECT_FALSE(ok->IsDefault());
	window->Unlock();
	Display().PressKey("\n");
	Idle();
	EXPECT_EQ(Count(recorder->Messages(), kPressed), 1);
}

TEST_F(ButtonTest, ACheckBoxTogglesAndThenSends)
{
	BWindow* window = NewWindow();
	BCheckBox* box =
		Add(window, new BCheckBox(BRect(10, 10, 100, 30), "box", "Random", new BMessage(kToggled)));
	box->SetTarget(recorder);
	// Each message carries the value the box has after the click.
	const int32 expected[] = {B_CONTROL_ON, B_CONTROL_OFF, B_CONTROL_ON};
	for (size_t i = 0; i < std::size(expected); i++) {
		Click(box, BPoint(5, 10));
		const std::vector<BMessage> messages = recorder->Messages();
		// Exactly one new message per click. This must stop the test when it fails, since back()
		// on an empty vector is undefined.
		ASSERT_EQ(messages.size(), i + 1);
		// Neither on nor off, so a message without the field fails the comparison below.
		int32 sent = -1;
		messages.back().FindInt32("be:value", &sent);
		EXPECT_EQ(sent, expected[i]);
		window->Lock();
		EXPECT_EQ(box->Value(), expected[i]);
		window->Unlock();
	}
}

TEST_F(ButtonTest, ACheckBoxTogglesWithSpaceAndNotWhenDisabled)
{
	BWindow* window = NewWindow();
	BCheckBox* box =
		Add(window, new BCheckBox(BRect(10, 10, 100, 30), "box", "Random", new BMessage(kToggled)));
	box->SetTarget(recorder);
	Focus(box);
	Display().PressKey(" ");
	Idle();
	window->Lock();
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	box->SetEnabled(false);
	window->Unlock();
	// Nothing is checked right after this click on the disabled box; the value and the message
	// count at the end of the test cover it.
	Click(box, BPoint(5, 10));
	// A click that starts on the box and ends off it changes nothing either.
	window->Lock();
	box->SetEnabled(true);
	window->Unlock();
	Press(box, BPoint(5, 10));
	Release(box, BPoint(200, 100));
	window->Lock();
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	window->Unlock();
	// The one message comes from the space key; neither of the two mouse attempts added another.
	EXPECT_EQ(recorder->Messages().size(), 1u);
}

}  // namespace

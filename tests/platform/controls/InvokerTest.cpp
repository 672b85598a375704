/*
 * Checks where the message of a control or menu item goes when it is invoked: to its target, to
 * its window if it has no target, or nowhere, with an error. The tests call Invoke() directly,
 * without the mouse or keyboard. Where delivery matters they call Idle() before they look at what
 * the recorder or the counting window received, because the receiver runs in its own thread.
 */
#include "ControlsTest.h"

#include <interface/Button.h>
#include <interface/MenuItem.h>
#include <interface/PopUpMenu.h>

#include <atomic>

namespace {

constexpr uint32 kPressed = four_cc("prss");
constexpr uint32 kOther = four_cc("othr");

// A window that counts the test's messages it gets.
class CountingWindow : public BWindow {
public:
	CountingWindow()
		: BWindow(BRect(600, 100, 699, 199), "counting", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
			0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kPressed)
			received++;
		else
			BWindow::MessageReceived(message);
	}

	// Atomic because the window's thread adds to it while the test's thread reads it without
	// locking the window.
	std::atomic<int32> received = 0;
};

using InvokerTest = ControlsTest;

TEST_F(InvokerTest, ACopyGoesToTheTargetWithWhenSourceAndValue)
{
	BMessage* message = new BMessage(kPressed);
	message->AddInt32("slot", 2);
	BButton button(BRect(0, 0, 50, 20), "button", "Press", message);
	ASSERT_EQ(button.SetTarget(recorder), B_OK);
	// Set before Invoke() so that the "be:value" field of the sent copy has a known value to be
	// compared with.
	button.SetValue(B_CONTROL_ON);
	ASSERT_EQ(button.Invoke(), B_OK);
	Idle();

	const std::vector<BMessage> messages = recorder->Messages();
	ASSERT_EQ(messages.size(), 1u);
	const BMessage& sent = messages[0];
	EXPECT_EQ(sent.what, kPressed);
	// This and the results below start at values the checks reject (0, null, -1), so a field that
	// is not found cannot pass by accident.
	int32 slot = 0;
	EXPECT_EQ(sent.FindInt32("slot", &slot), B_OK);
	EXPECT_EQ(slot, 2);
	int64 when = 0;
	EXPECT_EQ(sent.FindInt64("when", &when), B_OK);
	EXPECT_GT(when, 0);
	void* source = nullptr;
	EXPECT_EQ(sent.FindPointer("source", &source), B_OK);
	// The message holds a bare pointer, so the address must be that of the BControl part; another
	// base class of the button may lie at a different address.
	EXPECT_EQ(source, static_cast<BControl*>(&button));
	int32 value = -1;
	EXPECT_EQ(sent.FindInt32("be:value", &value), B_OK);
	EXPECT_EQ(value, B_CONTROL_ON);
	// The invoker's own message is left as it was.
	EXPECT_FALSE(button.Message()->GetInfo("when", nullptr, nullptr) == B_OK);
}

TEST_F(InvokerTest, AGivenMessageIsSentInsteadOfTheOwnOne)
{
	BButton button(BRect(0, 0, 50, 20), "button", "Press", new BMessage(kPressed));
	button.SetTarget(recorder);
	BMessage other(kOther);
	ASSERT_EQ(button.Invoke(&other), B_OK);
	Idle();
	const std::vector<BMessage> messages = recorder->Messages();
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, kOther);
}

TEST_F(InvokerTest, WithoutATargetTheWindowGetsIt)
{
	CountingWindow* window = new CountingWindow;
	window->Show();
	BButton* button = new BButton(BRect(0, 0, 50, 20), "button", "Press", new BMessage(kPressed));
	// Invoke() runs with the window locked, so the window cannot handle the message until
	// Unlock(); waiting for it has to come after that.
	window->Lock();
	window->AddChild(button);
	EXPECT_EQ(button->Invoke(), B_OK);
	window->Unlock();
	Idle();
	EXPECT_EQ(window->received, 1);
}

TEST_F(InvokerTest, FailuresAreReportedAndSendNothing)
{
	// This button has a target, so the missing message is the only thing that can make Invoke()
	// fail.
	BButton noMessage(BRect(0, 0, 50, 20), "button", "Press", nullptr);
	noMessage.SetTarget(recorder);
	EXPECT_EQ(noMessage.Invoke(), B_BAD_VALUE);

	// Not in a window and no target: nowhere to go.
	BButton nowhere(BRect(0, 0, 50, 20), "button", "Press", new BMessage(kPressed));
	EXPECT_EQ(nowhere.Invoke(), B_BAD_VALUE);

	// A handler in no looper cannot be a target; the old target stays.
	BHandler loose("loose");
	BButton button(BRect(0, 0, 50, 20), "button", "Press", new BMessage(kPressed));
	ASSERT_EQ(button.SetTarget(recorder), B_OK);
	EXPECT_NE(button.SetTarget(&loose), B_OK);
	EXPECT_EQ(button.Target(), recorder);
	Idle();
	// The recorder was the target of two of these buttons, so this also shows that the failed
	// calls sent nothing.
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST_F(InvokerTest, ATargetThatIsGoneFailsCleanly)
{
	Recorder* gone = new Recorder;
	BButton button(BRect(0, 0, 50, 20), "button", "Press", new BMessage(kPressed));
	ASSERT_EQ(button.SetTarget(gone), B_OK);
	gone->Lock();
	// Quit() needs the looper locked and deletes it, so `gone` must not be used after this line.
	gone->Quit();
	EXPECT_NE(button.Invoke(), B_OK);
}

TEST_F(InvokerTest, AMenuItemSendsItsIndexAndItself)
{
	BPopUpMenu menu("menu");
	BMenuItem* first = new BMenuItem("First", new BMessage(kPressed));
	BMenuItem* second = new BMenuItem("Second", new BMessage(kPressed));
	menu.AddItem(first);
	menu.AddItem(second);
	// Comes after both AddItem() calls, as it sets the target only on items already in the menu.
	ASSERT_EQ(menu.SetTargetForItems(recorder), B_OK);
	ASSERT_EQ(second->Invoke(), B_OK);
	Idle();
	const std::vector<BMessage> messages = recorder->Messages();
	ASSERT_EQ(messages.size(), 1u);
	int32 index = -1;
	EXPECT_EQ(messages[0].FindInt32("index", &index), B_OK);
	EXPECT_EQ(index, 1);
	void* source = nullptr;
	messages[0].FindPointer("source", &source);
	EXPECT_EQ(source, second);
}

}  // namespace

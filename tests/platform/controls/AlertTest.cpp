#include "ControlsTest.h"

#include <app/Activity.h>
#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/Alert.h>
#include <interface/Button.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace {

constexpr uint32 kAsk = four_cc("askk");
constexpr uint32 kPing = four_cc("ping");

// An alert made and asked on a thread of its own, as a window is locked by its maker until
// it is shown.
class Asking {
public:
	explicit Asking(std::function<BAlert*()> make)
		: thread([this, make] {
			  answer = make()->Go();
			  done = true;
			  answered.set_value();
			  Activity::Changed();
		  })
	{
	}

	// A test that failed before answering leaves the alert open: close it, so Go() returns.
	~Asking()
	{
		if (!thread.joinable())
			return;
		if (!done) {
			for (int32 i = 0; i < be_app->CountWindows(); i++) {
				BMessenger alert(dynamic_cast<BAlert*>(be_app->WindowAt(i)));
				BLooper* looper = nullptr;
				if (alert.IsValid() && alert.LockTarget() && alert.Target(&looper) != nullptr)
					looper->Quit();
			}
		}
		thread.join();
	}

	// -2 when no answer came within a generous while; the alert is closed as the test ends.
	int32 Answer()
	{
		if (answered.get_future().wait_for(std::chrono::seconds(20)) != std::future_status::ready)
			return -2;
		thread.join();
		return answer;
	}

	std::atomic<bool> done = false;

private:
	std::atomic<int32> answer = -2;
	std::promise<void> answered;
	std::thread thread;
};

class AlertTest : public ControlsTest {
protected:
	BWindow* Shown(const char* title, const Asking& asking)
	{
		return WaitForWindow(title, [&asking] { return asking.done.load(); });
	}

	static BRect ButtonFrame(BWindow* alert, int32 index)
	{
		const std::string name = "_button" + std::to_string(index) + "_";
		alert->Lock();
		BView* button = alert->FindView(name.c_str());
		const BRect frame = button != nullptr ? button->ConvertToScreen(button->Bounds()) : BRect();
		alert->Unlock();
		return frame;
	}
};

TEST_F(AlertTest, GoReturnsTheButtonClicked)
{
	struct Case {
		const char* buttons[3];
		int32 clicked;
	};
	const Case cases[] = {
		{{"OK", nullptr, nullptr}, 0},
		{{"Cancel", "OK", nullptr}, 0},
		{{"Cancel", "OK", nullptr}, 1},
		{{"One", "Two", "Three"}, 0},
		{{"One", "Two", "Three"}, 1},
		{{"One", "Two", "Three"}, 2},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.buttons[c.clicked]);
		Asking asking([&c] {
			return new BAlert("Color Slot", "Which color are you trying to set?", c.buttons[0],
				c.buttons[1], c.buttons[2]);
		});
		BWindow* alert = Shown("Color Slot", asking);
		ASSERT_NE(alert, nullptr);
		Display().Click(Middle(ButtonFrame(alert, c.clicked)));
		EXPECT_EQ(asking.Answer(), c.clicked);
		Idle();
		EXPECT_EQ(FindWindow("Color Slot"), nullptr);  // it deleted itself
	}
}

// Esc, and closing through the window manager, press no button unless there is only one: none
// of several can be taken to mean "never mind" ("One", "Two", "Three").
TEST_F(AlertTest, EnterPressesTheLastButtonEscapeOnlyTheOnlyOne)
{
	enum Key { enter, escape, close };
	struct Case {
		int32 count;
		Key key;
		int32 expected;
	};
	const Case cases[] = {
		{1, enter, 0},
		{1, escape, 0},
		{1, close, 0},
		{2, enter, 1},
		{2, escape, -1},
		{3, enter, 2},
		{3, escape, -1},
		{3, close, -1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.count << " buttons, key " << int(c.key));
		Asking asking([&c] {
			return new BAlert("Problem", "You must select at least one firework type!", "A",
				c.count > 1 ? "B" : nullptr, c.count > 2 ? "C" : nullptr, B_WIDTH_AS_USUAL,
				B_STOP_ALERT);
		});
		BWindow* alert = Shown("Problem", asking);
		ASSERT_NE(alert, nullptr);
		if (c.key == close)
			Display().RequestClose(alert);
		else
			Display().PressKey(c.key == enter ? "\n" : "\x1b");
		EXPECT_EQ(asking.Answer(), c.expected);
		// Gone before the next one of the same title is looked for.
		Idle();
	}
}

TEST_F(AlertTest, ButtonsLineUpOnTheRightAndTheLastIsTheDefault)
{
	struct Case {
		button_width width;
		bool equal;
	};
	for (const Case& c : {Case{B_WIDTH_AS_USUAL, false}, Case{B_WIDTH_FROM_WIDEST, true},
			 Case{B_WIDTH_FROM_LABEL, false}}) {
		SCOPED_TRACE(int(c.width));
		BAlert* alert = new BAlert("Layout", "Text", "A much longer label", "OK", nullptr, c.width);
		alert->Lock();
		const BRect first = alert->ButtonAt(0)->Frame();
		const BRect last = alert->ButtonAt(1)->Frame();
		EXPECT_TRUE(alert->ButtonAt(1)->IsDefault());
		EXPECT_FALSE(alert->ButtonAt(0)->IsDefault());
		EXPECT_LT(first.right, last.left);
		EXPECT_EQ(alert->Bounds().right - last.right, 12);
		EXPECT_EQ(first.Width() == last.Width(), c.equal);
		if (c.width == B_WIDTH_AS_USUAL) {
			EXPECT_GE(last.Width() + 1, 75);
		} else if (c.width == B_WIDTH_FROM_LABEL) {
			EXPECT_LT(last.Width() + 1, 75);
		}
		alert->Quit();
	}
	// Long text wraps into a taller window, not a wider one.
	BAlert* shortText = new BAlert("Layout", "Short.", "OK");
	BAlert* longText = new BAlert("Layout",
		"A sentence long enough to need several lines of the alert's width, and then a few more "
		"words, and a word wider than any line: "
		"Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.",
		"OK");
	shortText->Lock();
	longText->Lock();
	EXPECT_EQ(shortText->Bounds().Width(), longText->Bounds().Width());
	EXPECT_GT(longText->Bounds().Height(), shortText->Bounds().Height());
	shortText->Quit();
	longText->Quit();
}

TEST_F(AlertTest, MissingButtonsAreLeftOut)
{
	const struct {
		const char* buttons[3];
		int32 count;
		const char* first;
	} cases[] = {
		{{nullptr, nullptr, nullptr}, 1, "OK"},
		{{nullptr, "Two", "Three"}, 3, "OK"},
		{{"One", nullptr, "Three"}, 1, "One"},
		{{"One", "Two", nullptr}, 2, "One"},
	};
	for (const auto& c : cases) {
		BAlert* alert = new BAlert("Buttons", nullptr, c.buttons[0], c.buttons[1], c.buttons[2]);
		EXPECT_EQ(alert->CountButtons(), c.count);
		EXPECT_STREQ(alert->ButtonAt(0)->Label(), c.first);
		EXPECT_EQ(alert->ButtonAt(c.count), nullptr);
		alert->Quit();
	}
}

TEST_F(AlertTest, AnAlertClosedWithoutAnAnswerGivesMinusOne)
{
	Asking asking([] { return new BAlert("Closed", "Text", "OK"); });
	BWindow* alert = Shown("Closed", asking);
	ASSERT_NE(alert, nullptr);
	alert->Lock();
	alert->Quit();
	EXPECT_EQ(asking.Answer(), -1);
}

// A handler in the application: Go() there would stop the event pump, so it must not wait.
class AppThreadAsker : public BHandler {
public:
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAsk) {
			answer = (new BAlert("On the pump", "Text", "OK"))->Go();
			Activity::Changed();
		} else
			BHandler::MessageReceived(message);
	}
	std::atomic<int32> answer = -2;
};

TEST_F(AlertTest, GoOnTheApplicationThreadDoesNotBlockIt)
{
	AppThreadAsker asker;
	be_app->Lock();
	be_app->AddHandler(&asker);
	be_app->Unlock();
	BMessage ask(kAsk);
	be_app->PostMessage(&ask, &asker);
	// Waiting for quiet would not see the application's own queue.
	Activity::WaitUntil([&asker] { return asker.answer != -2; });
	EXPECT_EQ(asker.answer, -1);
	Idle();
	EXPECT_EQ(FindWindow("On the pump"), nullptr);
	be_app->Lock();
	be_app->RemoveHandler(&asker);
	be_app->Unlock();
}

// A window whose thread asks synchronously, as the panel does when OK finds no kind chosen.
class AskingWindow : public BWindow {
public:
	AskingWindow()
		: BWindow(BRect(100, 500, 299, 599), "asking", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
			0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kAsk)
			answer = (new BAlert("Problem", "Text", "Cancel", "OK"))->Go();
		else if (message->what == kPing)
			pings++;
		else
			BWindow::MessageReceived(message);
	}

	std::atomic<int32> answer = -2;
	std::atomic<int32> pings = 0;
};

TEST_F(AlertTest, AWindowThreadWaitingForAnAlertBlocksOnlyItself)
{
	AskingWindow* asking = new AskingWindow;
	asking->Show();
	BWindow* other = NewWindow(BRect(400, 500, 599, 599));
	BButton* button =
		Add(other, new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPing)));
	button->SetTarget(recorder);
	asking->PostMessage(kAsk);
	BWindow* alert = WaitForWindow("Problem", [] { return false; });
	ASSERT_NE(alert, nullptr);
	// The asking window is waiting and its messages wait their turn; the other window's
	// thread is free.
	asking->PostMessage(kPing);
	Idle();
	EXPECT_EQ(asking->pings, 0);
	other->Lock();
	button->Invoke();
	other->Unlock();
	Idle();
	EXPECT_EQ(recorder->Messages().size(), 1u);
	// The alert is modal: a click on another window reaches nothing until it is answered.
	Click(button, BPoint(40, 12));
	EXPECT_EQ(recorder->Messages().size(), 1u);
	Display().Click(Middle(ButtonFrame(alert, 1)));
	Idle();
	EXPECT_EQ(asking->answer, 1);
	EXPECT_EQ(asking->pings, 1);
	Click(button, BPoint(40, 12));
	EXPECT_EQ(recorder->Messages().size(), 2u);
}

// A window asked to quit while its thread waits for an alert (a signal ending the program) gets
// no answer: the alert closes, and the window goes on to quit. So does one asked just before.
TEST_F(AlertTest, AWindowAskedToQuitStopsWaitingForItsAlert)
{
	for (bool before : {false, true}) {
		SCOPED_TRACE(before ? "asked before the alert opens" : "asked while it is open");
		auto* asking = new AskingWindow;
		asking->Show();
		BMessenger window(asking);
		if (before) {
			asking->Lock();
			asking->PostMessage(kAsk);
			asking->PostMessage(B_QUIT_REQUESTED);
			asking->Unlock();
		} else {
			asking->PostMessage(kAsk);
			ASSERT_NE(WaitForWindow("Problem", [] { return false; }), nullptr);
			window.SendMessage(B_QUIT_REQUESTED);
		}
		// Bounded, so that a window that never quits fails the test instead of hanging it.
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (window.IsValid() && std::chrono::steady_clock::now() < end)
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		ASSERT_FALSE(window.IsValid()) << "the window still waits for its alert";
		Idle();
		EXPECT_EQ(FindWindow("Problem"), nullptr);
	}
}

// The alert is a dialog of the window that asks and opens centred over it; when a modal dialog
// blocks that window, it belongs to the dialog. Meanwhile other threads can lock the asking
// window, as a preview that draws in it does.
TEST_F(AlertTest, AnAlertOpensOverTheWindowThatAsks)
{
	for (bool underDialog : {false, true}) {
		SCOPED_TRACE(underDialog ? "under a dialog" : "alone");
		AskingWindow* asking = new AskingWindow;
		asking->Show();
		BWindow* owner = asking;
		if (underDialog) {
			owner = new BWindow(BRect(600, 200, 899, 399), "Dialog", B_DOCUMENT_WINDOW_LOOK,
				B_MODAL_APP_WINDOW_FEEL, B_NOT_CLOSABLE);
			owner->Show();
			Idle();
		}
		asking->PostMessage(kAsk);
		BWindow* alert = WaitForWindow("Problem", [] { return false; });
		ASSERT_NE(alert, nullptr);
		EXPECT_EQ(Display().ParentOf(alert), BMessenger(owner));
		const BRect frame = alert->Frame();
		const BRect over = owner->Frame();
		EXPECT_NEAR(frame.left + frame.Width() / 2, over.left + over.Width() / 2, 1);
		EXPECT_NEAR(frame.top + frame.Height() / 2, over.top + over.Height() / 2, 1);
		ASSERT_EQ(asking->LockWithTimeout(10000000), B_OK);
		asking->Unlock();
		Display().PressKey("\x1b");
		Idle();
		EXPECT_EQ(asking->answer, -1);
		if (owner != asking && owner->Lock())
			owner->Quit();
		if (asking->Lock())
			asking->Quit();
		Idle();
	}
}

}  // namespace

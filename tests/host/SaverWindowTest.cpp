// The saver window and its runner on the headless display, with a saver that records the host's
// calls.
#include "HeadlessApp.h"
#include "RecordingSaver.h"

#include <SaverWindow.h>

#include <app/Messenger.h>
#include <kernel/VirtualClock.h>

#include <atomic>

namespace {

using Keys = SaverWindow::EndOn::Keys;

class SaverWindowTest : public HeadlessApp {
protected:
	SaverWindow* Open(RecordingSaver::Script script, SaverWindow::EndOn endOn = {},
		bool preview = false)
	{
		auto* window = new SaverWindow(BRect(0, 0, 319, 239),
			std::make_unique<RecordingSaver>(journal.get(), script), preview, endOn,
			[this](bool didStart) {
				started = didStart;
				ended = true;
			});
		messenger = BMessenger(window);
		Shown(window);
		return window;
	}

	// Once every window has handled its messages and the runner has reacted to them.
	void Settle()
	{
		display->WaitUntilIdle();
		wait_for_virtual_clock_idle();
		display->WaitUntilIdle();
	}

	void WaitForDraws(int32 count)
	{
		journal->WaitFor([count](const std::vector<std::string>& calls) {
			return std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
				return call.starts_with("Draw");
			}) >= count;
		});
	}

	void End()
	{
		messenger.SendMessage(SaverWindow::kEndRun);
		journal->WaitFor([](const std::vector<std::string>& calls) {
			return !calls.empty() && calls.back() == "deleted";
		});
		Settle();
	}

	std::unique_ptr<SaverJournal> journal = std::make_unique<SaverJournal>();
	BMessenger messenger;
	std::atomic<bool> started = false;
	std::atomic<bool> ended = false;
};

TEST_F(SaverWindowTest, StartsDrawsFromFrameZeroAndStopsOnOneThreadWithTheWindowLocked)
{
	for (bool preview : {false, true}) {
		SCOPED_TRACE(preview ? "preview" : "run");
		journal = std::make_unique<SaverJournal>();
		ended = false;
		Open({}, {}, preview);
		WaitForDraws(5);
		End();

		std::vector<std::string> calls = journal->Calls();
		ASSERT_GE(calls.size(), 8u);
		EXPECT_EQ(calls.front(), std::string("StartSaver 320x240") + (preview ? " preview" : ""));
		size_t draws = calls.size() - 3;
		for (size_t frame = 0; frame < draws; frame++)
			EXPECT_EQ(calls[1 + frame], "Draw " + std::to_string(frame) + " 320x240");
		EXPECT_EQ(calls[calls.size() - 2], "StopSaver");
		EXPECT_EQ(calls.back(), "deleted");
		EXPECT_TRUE(ended);
		EXPECT_TRUE(started);
		EXPECT_EQ(app->CountWindows(), 0) << "the window quits after the run";
	}
}

TEST_F(SaverWindowTest, ASaverThatCannotStartIsNeverDrawnNorStopped)
{
	Open({.startResult = B_ERROR});
	journal->WaitFor([](const std::vector<std::string>& calls) {
		return !calls.empty() && calls.back() == "deleted";
	});
	Settle();
	EXPECT_EQ(journal->Calls(), (std::vector<std::string>{"StartSaver 320x240", "deleted"}));
	EXPECT_TRUE(ended);
	EXPECT_FALSE(started);
	EXPECT_EQ(app->CountWindows(), 0);
}

TEST_F(SaverWindowTest, EachModeEndsOnItsOwnInputOnly)
{
	// Q as well as q: Caps Lock must not keep a window from ending.
	enum Action {
		smallMove,
		clearMove,
		windowMoved,
		letterKey,
		escapeKey,
		qKey,
		capitalQKey,
		shiftAlone,
		click,
		close,
	};
	const char* actionNames[] = {"small move", "clear move", "window moved under the pointer",
		"x key", "Esc", "q", "Q", "Shift alone", "click", "close"};
	struct Mode {
		const char* name;
		SaverWindow::EndOn endOn;
		// Whether each action, in the order above, ends the run.
		std::vector<bool> ends;
	};
	const Mode modes[] = {
		{"full screen and test runs", SaverWindow::EndOn::FullScreen(),
			{false, true, false, true, true, true, true, true, true, true}},
		{"window", {Keys::escapeOrQ, false, false},
			{false, false, false, false, true, true, true, false, false, true}},
		{"terminal", {Keys::any, false, false},
			{false, false, false, true, true, true, true, true, false, true}},
		{"daemon", {Keys::none, false, false},
			{false, false, false, false, false, false, false, false, false, true}},
	};
	for (const Mode& mode : modes) {
		for (int action = smallMove; action <= close; action++) {
			SCOPED_TRACE(std::string(mode.name) + ", " + actionNames[action]);
			journal = std::make_unique<SaverJournal>();
			ended = false;
			// A tick of an hour: after frame 0 only the input can end the run.
			SaverWindow* window = Open({.tick = 3600000000}, mode.endOn);
			WaitForDraws(1);
			BPoint rest = OnScreen(window, BPoint(100, 100));
			display->MoveMouse(rest);
			switch (action) {
			case smallMove:
				display->MoveMouse(rest + BPoint(3, 4));
				break;
			case clearMove:
				display->MoveMouse(rest + BPoint(30, 40));
				break;
			case windowMoved:
				// As a window manager places a new window and then makes it full screen: the
				// pointer has not moved, but it is seen from another place.
				display->MoveWindow(window, window->Frame().LeftTop() + BPoint(1, 20));
				display->MoveMouse(rest);
				display->MoveMouse(rest + BPoint(1, 0));
				break;
			case letterKey:
				display->PressKey("x");
				break;
			case escapeKey:
				display->PressKey("\x1b");
				break;
			case qKey:
				display->PressKey("q");
				break;
			case capitalQKey:
				display->PressKey("Q");
				break;
			case shiftAlone:
				display->PressModifier(B_SHIFT_KEY);
				break;
			case click:
				display->Click(rest);
				break;
			case close:
				display->RequestClose(window);
				break;
			}
			Settle();
			EXPECT_EQ(ended.load(), mode.ends[action]);
			if (!ended)
				End();
		}
	}
}

TEST_F(SaverWindowTest, TheSaverViewFollowsTheWindowAndIsNeverErased)
{
	SaverWindow* window = Open({});
	WaitForDraws(1);
	display->ResizeWindow(window, 400, 300);
	display->WaitUntilIdle();
	journal->WaitFor(
		[](const std::vector<std::string>& calls) { return calls.back().ends_with(" 400x300"); });
	Settle();
	Canvas pixels = display->Pixels(window);
	ASSERT_EQ(pixels.Width(), 400);
	ASSERT_EQ(pixels.Height(), 300);
	// Drawn on frame 0 only, and still there after the window redrew itself at its new size.
	EXPECT_EQ(pixels.PixelAt(3, 3), 0xffffffu);
	EXPECT_EQ(pixels.PixelAt(8, 8), 0x000000u);
	End();
}

// A saver lays out its fireworks for the size it starts on, so a run follows a new size by starting
// over on it.
TEST_F(SaverWindowTest, ARunStartsOverOnTheSizeItsViewKeeps)
{
	SaverWindow* window = Open({});
	WaitForDraws(2);
	display->ResizeWindow(window, 400, 300);
	journal->WaitFor([](const std::vector<std::string>& calls) {
		return std::find(calls.begin(), calls.end(), "Draw 1 400x300") != calls.end();
	});
	End();

	std::vector<std::string> calls = journal->Calls();
	auto restart = std::find(calls.begin(), calls.end(), "StartSaver 400x300");
	ASSERT_NE(restart, calls.end());
	EXPECT_EQ(*(restart - 1), "StopSaver");
	EXPECT_EQ(*(restart + 1), "Draw 0 400x300");
	EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
				  [](const std::string& call) { return call.starts_with("StartSaver"); }),
		2);
	EXPECT_EQ(calls[calls.size() - 2], "StopSaver");
	EXPECT_TRUE(started);
}

}  // namespace

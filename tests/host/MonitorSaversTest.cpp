// The savers of a full-screen run, one per monitor, on the headless display with monitors set as
// a window system would report them, and savers that record the host's calls.
#include "HeadlessApp.h"
#include "Monitors.h"
#include "RecordingSaver.h"

#include <MonitorSavers.h>

#include <app/Messenger.h>
#include <kernel/OS.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>

namespace {

using Keys = SaverWindow::EndOn::Keys;

const Monitor kLeft = MakeMonitor("LEFT", 0, 0, 800, 600);
const Monitor kRight = MakeMonitor("RIGHT", 800, 0, 400, 300);
const Monitor kDot = MakeMonitor("DOT", 1200, 0, 1, 1);
const Monitor kNone = MakeMonitor("EMPTY", 0, 0, 0, 0);

class MonitorSaversTest : public HeadlessApp {
protected:
	void SetUp() override
	{
		HeadlessApp::SetUp();
		display->SetScreenSize(1600, 600);
		SetMonitors({kLeft, kRight});
	}

	void TearDown() override
	{
		run.SendMessage(SaverWindow::kEndRun);
		EXPECT_TRUE(RunIsOver());
		display->SetMonitors({});
		HeadlessApp::TearDown();
	}

	void Start(std::optional<std::string> only = {})
	{
		MonitorSavers::Options options{{Keys::any, true, false}, only};
		auto* savers = new MonitorSavers(
			[this]() -> std::unique_ptr<BScreenSaver> {
				if (failMaking)
					throw std::runtime_error("no saver today");
				return std::make_unique<RecordingSaver>(&journals.at(made++), script);
			},
			options,
			[this](bool didStart) {
				started = didStart;
				endings++;
			});
		run = BMessenger(savers);
		savers->Start();
		Settle();
	}

	// Once every looper has handled its messages: the run has seen the change or the input.
	void Settle() { display->WaitUntilIdle(); }

	// A saver's thread ends it and then tells its window: settling alone may come between.
	bool Eventually(const std::function<bool()>& done)
	{
		const bigtime_t end = system_time() + 20000000;
		for (Settle(); !done(); Settle()) {
			if (system_time() > end)
				return false;
			snooze(1000);
		}
		return true;
	}

	bool Shows(const std::vector<BRect>& frames)
	{
		return Eventually([&] { return Frames() == frames; });
	}

	// Once the run has told its end and is gone.
	bool RunIsOver()
	{
		return Eventually([&] { return !run.IsValid(); });
	}

	void SetMonitors(std::vector<Monitor> monitors)
	{
		display->SetMonitors(std::move(monitors));
		Settle();
	}

	// Waits until saver `index` has drawn, and the run has settled.
	bool Drawn(int32 index)
	{
		const bool drawn = journals[index].WaitFor([](const std::vector<std::string>& calls) {
			return std::any_of(calls.begin(), calls.end(),
				[](const std::string& call) { return call.starts_with("Draw"); });
		});
		Settle();
		return drawn;
	}

	// Waits until saver `index` is deleted, and its window and the run have reacted.
	bool Gone(int32 index)
	{
		const bool gone = journals[index].WaitFor([](const std::vector<std::string>& calls) {
			return !calls.empty() && calls.back() == "deleted";
		});
		Settle();
		return gone;
	}

	// What saver `index` started on.
	std::string StartedOn(int32 index)
	{
		std::vector<std::string> calls = journals[index].Calls();
		return calls.empty() ? "" : calls.front();
	}

	// The windows on the screen, left to right.
	std::vector<BRect> Frames()
	{
		std::vector<BRect> frames;
		for (int32 i = 0; i < app->CountWindows(); i++) {
			BWindow* window = app->WindowAt(i);
			EXPECT_TRUE(window->IsFullScreen());
			frames.push_back(window->Frame());
		}
		std::sort(frames.begin(), frames.end(),
			[](const BRect& a, const BRect& b) { return a.left < b.left; });
		return frames;
	}

	std::array<SaverJournal, 16> journals;
	std::atomic<int32> made = 0;
	RecordingSaver::Script script;
	std::atomic<bool> failMaking = false;
	BMessenger run;
	std::atomic<bool> started = false;
	std::atomic<int> endings = 0;
};

TEST_F(MonitorSaversTest, EachMonitorGetsASaverOfItsOwnAndInputOnAnyEndsThemAll)
{
	enum Input { key, clickOnTheLast };
	for (Input input : {key, clickOnTheLast}) {
		SCOPED_TRACE(input == key ? "a key" : "a click on the last");
		const int32 first = made;
		endings = 0;
		SetMonitors({kRight, kDot, kLeft});
		Start();
		EXPECT_EQ(Frames(), (std::vector<BRect>{kLeft.Frame(), kRight.Frame(), kDot.Frame()}));
		ASSERT_EQ(made, first + 3);
		for (int32 i = first; i < made; i++)
			EXPECT_TRUE(Drawn(i));
		EXPECT_EQ(StartedOn(first), "StartSaver 800x600");
		EXPECT_EQ(StartedOn(first + 1), "StartSaver 400x300");
		EXPECT_EQ(StartedOn(first + 2), "StartSaver 1x1");

		if (input == key)
			display->PressKey("x");
		else
			display->Click(BPoint(1200, 0));
		for (int32 i = first; i < made; i++)
			EXPECT_TRUE(Gone(i));
		EXPECT_TRUE(RunIsOver());
		EXPECT_EQ(app->CountWindows(), 0);
		EXPECT_EQ(endings, 1);
		EXPECT_TRUE(started);
	}
}

TEST_F(MonitorSaversTest, MonitorsThatGoComeOrChangeAreFollowed)
{
	Start();
	ASSERT_EQ(Frames(), (std::vector<BRect>{kLeft.Frame(), kRight.Frame()}));
	ASSERT_TRUE(Drawn(0) && Drawn(1));

	SetMonitors({kLeft});
	EXPECT_TRUE(Gone(1));
	EXPECT_TRUE(Shows({kLeft.Frame()}));
	EXPECT_EQ(journals[0].Calls().back().substr(0, 4), "Draw") << "the other runs on";

	const Monitor grown = MakeMonitor("RIGHT", 800, 0, 800, 600);
	SetMonitors({kLeft, grown});
	ASSERT_EQ(made, 3);
	EXPECT_TRUE(Drawn(2));
	EXPECT_EQ(StartedOn(2), "StartSaver 800x600");
	EXPECT_TRUE(Shows({kLeft.Frame(), grown.Frame()}));

	// A saver is made for its bounds, so a monitor that changes gets a new one.
	const Monitor moved = MakeMonitor("LEFT", 0, 100, 800, 500);
	SetMonitors({moved, grown});
	EXPECT_TRUE(Gone(0));
	ASSERT_EQ(made, 4);
	EXPECT_TRUE(Drawn(3));
	EXPECT_EQ(StartedOn(3), "StartSaver 800x500");
	EXPECT_TRUE(Shows({moved.Frame(), grown.Frame()}));

	// Every monitor gone: the run waits for one, as a signal may still end it.
	SetMonitors({kNone});
	EXPECT_TRUE(Gone(2) && Gone(3));
	EXPECT_TRUE(Shows({}));
	SetMonitors({kLeft});
	EXPECT_TRUE(Drawn(4));
	EXPECT_TRUE(Shows({kLeft.Frame()}));
	EXPECT_EQ(endings, 0);

	run.SendMessage(SaverWindow::kEndRun);
	EXPECT_TRUE(Gone(4));
	EXPECT_TRUE(RunIsOver());
	EXPECT_EQ(app->CountWindows(), 0);
	EXPECT_EQ(endings, 1);
	EXPECT_TRUE(started);
}

TEST_F(MonitorSaversTest, OnlyTheMonitorAskedForIsRunOnWhileItIsThere)
{
	Start("RIGHT");
	EXPECT_TRUE(Drawn(0));
	EXPECT_EQ(Frames(), (std::vector<BRect>{kRight.Frame()}));
	SetMonitors({kLeft});
	EXPECT_TRUE(Gone(0));
	EXPECT_TRUE(Shows({}));
	SetMonitors({kLeft, kRight, kDot});
	EXPECT_TRUE(Drawn(1));
	EXPECT_TRUE(Shows({kRight.Frame()}));
	EXPECT_EQ(made, 2);
	EXPECT_EQ(endings, 0);
}

TEST_F(MonitorSaversTest, ASaverThatCannotStartEndsTheRunAsNotStarted)
{
	script.startResult = B_ERROR;
	Start();
	EXPECT_TRUE(Gone(0) && Gone(1));
	EXPECT_TRUE(RunIsOver());
	EXPECT_EQ(app->CountWindows(), 0);
	EXPECT_EQ(endings, 1);
	EXPECT_FALSE(started);
}

TEST_F(MonitorSaversTest, ARunWithNothingToShowOnFailsBeforeItOpensAnything)
{
	failMaking = true;
	try {
		Start();
		ADD_FAILURE() << "started";
	} catch (const std::runtime_error& error) {
		EXPECT_STREQ(error.what(), "no saver on monitor RIGHT: no saver today");
	}
	failMaking = false;
	SetMonitors({kNone});
	try {
		Start();
		ADD_FAILURE() << "started";
	} catch (const std::runtime_error& error) {
		EXPECT_STREQ(error.what(), "the display reports no monitor to run on");
	}
	EXPECT_EQ(app->CountWindows(), 0);
	EXPECT_EQ(endings, 0);
}

TEST_F(MonitorSaversTest, AMonitorNoSaverCanBeMadeForStaysDarkAndTheOthersRunOn)
{
	Start();
	failMaking = true;
	SetMonitors({kLeft, kRight, kDot});
	EXPECT_TRUE(Drawn(0) && Drawn(1));
	EXPECT_EQ(Frames(), (std::vector<BRect>{kLeft.Frame(), kRight.Frame()}));
	EXPECT_EQ(endings, 0);
}

}  // namespace

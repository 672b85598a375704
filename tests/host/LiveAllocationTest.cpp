// A running saver allocates nothing from frame to frame, anywhere in the process: not in its
// update pass or its drawing, nor in the runner's wait for the next tick, the present, or the
// display's pump. Counted over hundreds of frames of the saver the module ships, on the headless
// display and on a real X server through the X backend (where Xlib's own C allocations are not
// ours).
#include "CountedAllocations.h"
#include "RunningApp.h"
#include "Xvfb.h"

#include <SaverWindow.h>

#include <app/Messenger.h>
#include <fireworks/Recycling.h>
#include <interface/View.h>
#include <saver/VelkSaver.h>
#include <screensaver/ScreenSaver.h>
#include <settings/SettingKeys.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The saver, its frames counted.
class CountingSaver : public BScreenSaver {
public:
	explicit CountingSaver(std::unique_ptr<BScreenSaver> saver)
		: BScreenSaver(nullptr, 0), saver(std::move(saver))
	{
	}

	status_t StartSaver(BView* view, bool preview) override
	{
		const status_t result = saver->StartSaver(view, preview);
		SetTickSize(saver->TickSize());
		return result;
	}
	void StopSaver() override { saver->StopSaver(); }
	void Draw(BView* view, int32 frame) override
	{
		saver->Draw(view, frame);
		frames++;
	}

	static inline std::atomic<int32> frames = 0;

private:
	std::unique_ptr<BScreenSaver> saver;
};

bool WaitForFrames(int32 count)
{
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (CountingSaver::frames < count) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return true;
}

// Runs the module's saver in a window of `frame` at a tick of 2 ms, with 30 fireworks, and
// counts the allocations between its 200th and 600th frames, but those that grow the fireworks'
// recycled memory to a new most in use at once, which come ever more rarely as a run goes on.
long AllocationsOfARun(BRect frame, bool fullScreen)
{
	Settings settings;
	settings.updatespeed = 2000;
	settings.numfireworks = 30;
	BMessage given =
		SettingsMessage({FindSettingKey("updatespeed"), FindSettingKey("numfireworks")}, settings);
	auto saver = std::make_unique<VelkSaver>(&given, 0);
	CountingSaver::frames = 0;
	std::atomic<bool> ended = false;
	auto* window = new SaverWindow(frame, std::make_unique<CountingSaver>(std::move(saver)), false,
		SaverWindow::EndOn(), [&ended](bool) { ended = true; });
	window->SetFullScreen(fullScreen);
	BMessenger run(window);
	window->Show();
	long counted = -1;
	if (WaitForFrames(200)) {
		const long before = Allocations() - Recycling::Grown();
		if (WaitForFrames(600))
			counted = Allocations() - Recycling::Grown() - before;
	}
	run.SendMessage(SaverWindow::kEndRun);
	while (!ended)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	return counted;
}

TEST(LiveAllocation, NothingAllocatesFromFrameToFrameOnTheHeadlessDisplay)
{
	RunningApp running;
	EXPECT_EQ(AllocationsOfARun(BRect(0, 0, 639, 479), false), 0);
}

TEST(LiveAllocation, NothingOfOursAllocatesFromFrameToFrameOnX)
{
	Xvfb xvfb(800, 600);
	if (!xvfb.Available())
		GTEST_SKIP() << "Xvfb is not installed";
	RunningApp running{DisplayOptions()};
	ASSERT_NE(running.App(), nullptr) << running.Error();
	EXPECT_EQ(AllocationsOfARun(BRect(0, 0, 799, 599), true), 0);
}

}  // namespace

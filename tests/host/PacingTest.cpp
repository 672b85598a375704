// The runner's pacing on the kernel's virtual clock, which only this test program uses: frames
// fall on the tick's deadlines however long each takes to draw, and a stall is not raced through.
#include "HeadlessApp.h"
#include "RecordingSaver.h"

#include <SaverWindow.h>

#include <app/Messenger.h>
#include <kernel/OS.h>
#include <kernel/VirtualClock.h>

namespace {

constexpr bigtime_t kTick = 50000;

class PacingTest : public HeadlessApp {
protected:
	void Advance(bigtime_t step)
	{
		advance_virtual_clock(step);
		wait_for_virtual_clock_idle();
	}
};

TEST_F(PacingTest, FramesFallOnDeadlinesAndAStallCostsOneFrame)
{
	use_virtual_clock(0);
	SaverJournal journal;
	// Every frame takes a fifth of a tick: a runner that slept a tick after each would drift.
	auto* window = new SaverWindow(BRect(0, 0, 63, 47),
		std::make_unique<RecordingSaver>(&journal,
			RecordingSaver::Script{.tick = kTick, .drawCost = kTick / 5}),
		false, {}, [](bool) {});
	BMessenger messenger(window);
	Shown(window);
	journal.WaitFor([](const std::vector<std::string>& calls) { return calls.size() == 2; });
	wait_for_virtual_clock_idle();

	for (int step = 0; step < 30; step++)
		Advance(kTick / 10);
	EXPECT_EQ(journal.DrawTimes(), (std::vector<bigtime_t>{0, kTick, 2 * kTick, 3 * kTick}));

	// A machine that slept through ten ticks gets one frame now and goes on from there.
	bigtime_t wake = system_time() + 10 * kTick;
	Advance(10 * kTick);
	for (int step = 0; step < 10; step++)
		Advance(kTick / 10);
	std::vector<bigtime_t> times = journal.DrawTimes();
	ASSERT_EQ(times.size(), 6u);
	EXPECT_EQ(times[4], wake);
	EXPECT_EQ(times[5], wake + kTick);

	messenger.SendMessage(SaverWindow::kEndRun);
	journal.WaitFor(
		[](const std::vector<std::string>& calls) { return calls.back() == "deleted"; });
}

}  // namespace

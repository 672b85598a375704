// Starting and stopping the saver many times on the real clock, with frames and pauses between,
// so that stops land while the update thread sleeps, while it updates and before its first pass.
// Meant to run under the sanitizers.
#include "BeepCount.h"
#include "SaverTest.h"

#include "saver/VelkSaver.h"

namespace {

class StressTest : public SaverTest {
protected:
	StressTest() : SaverTest(Clock::Real) {}
};

TEST_F(StressTest, StartAndStopAThousandTimes)
{
	Settings settings;
	settings.numfireworks = 100;
	settings.updatespeed = 1000;
	// A two-stage firework is a 160 KB object (its grid of 20,000 particle slots) with up to 450
	// particles; with them a thousand starts would measure the allocator, not the start and stop
	// (over 100 s under ThreadSanitizer on two cores).
	settings.multi = false;
	settings.massive = false;
	Store(settings);
	VelkSaver saver(nullptr, 0);
	const uint32 beeps = beep_count();
	for (int32 cycle = 0; cycle < 1000; cycle++) {
		ASSERT_EQ(saver.StartSaver(&view, false), B_OK) << "cycle " << cycle;
		for (int32 frame = 0; frame < cycle % 3; frame++)
			saver.Draw(&view, frame);
		if (cycle % 5 == 0)
			snooze(cycle % 2000);
		saver.StopSaver();
	}
	EXPECT_EQ(beep_count(), beeps);
}

}  // namespace

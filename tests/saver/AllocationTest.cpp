// Frames are drawn many times a second, under the lock and inside one drawing scope: none may
// allocate, whatever the fireworks are doing.
#include "SaverTest.h"

#include "saver/VelkSaver.h"

#include "CountedAllocations.h"

namespace {

using SaverAllocation = SaverTest;

TEST_F(SaverAllocation, FramesAllocateNothingOverALongRun)
{
	Settings settings;
	settings.numfireworks = 30;
	settings.clearscreen = 2;
	settings.standard = settings.swirlie = settings.multi = settings.massive = true;
	Store(settings);
	VelkSaver saver(nullptr, 0);
	Start(saver);
	saver.Draw(&view, 0);
	long allocations = 0;
	for (int32 frame = 1; frame <= 600; frame++) {
		Tick(saver.TickSize());
		const long before = Allocations();
		saver.Draw(&view, frame);
		allocations += Allocations() - before;
	}
	EXPECT_EQ(allocations, 0);
	EXPECT_FALSE(All(0)) << "fireworks were drawn";
}

}  // namespace

#include "Kinds.h"
#include "TestCanvas.h"
#include "fireworks/Recycling.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "CountedAllocations.h"

namespace {

const std::function<FireWork*()> kKinds[] = {
	[] { return new StandardFireWork(kViewBounds, 0, 1.0, kRed, kGreen, kBlue, 0); },
	[] { return new Swirlie(kViewBounds, 2, 1.0, kRed, kGreen, kBlue, 0); },
	[] { return new Multi(kViewBounds, 1, 1.0, kRed, kGreen, kBlue, 0); },
	[] { return new Massive(kViewBounds, 2, 1.0, kRed, kGreen, kBlue, 0); },
};

// Fireworks are updated and drawn many times a second, under the saver's lock.
TEST(Allocation, UpdatingAndDrawingAllocateNothing)
{
	srandom(5);
	TestCanvas canvas(1024, 768);
	for (const auto& build : kKinds) {
		for (int life = 0; life < 5; life++) {
			FireWork* firework = build();
			const long before = Allocations();
			while (firework->alive) {
				firework->Update();
				firework->Draw(canvas.View());
			}
			firework->Draw(canvas.View());
			EXPECT_EQ(Allocations(), before);
			delete firework;
		}
	}
}

// A failed allocation while a firework is built loses nothing: what was made is freed (kept for
// reuse counts as freed), and the failure reaches the caller.
TEST(Allocation, FailedBuildFreesWhatItMade)
{
	auto live = [] { return LiveAllocations() - Recycling::Kept(); };
	for (const auto& build : kKinds) {
		srandom(11);
		// Each build then takes all it needs from the heap, where a failure can be made.
		Recycling::Release();
		const long start = Allocations();
		const long liveBefore = live();
		delete build();
		const long needed = Allocations() - start;
		ASSERT_GT(needed, 0) << "allocations are counted";
		ASSERT_EQ(live(), liveBefore);
		for (long n = 1; n <= needed; n++) {
			srandom(11);
			Recycling::Release();
			FailAllocation(Allocations() + n);
			EXPECT_THROW(build(), std::bad_alloc) << "allocation " << n << " of " << needed;
			FailAllocation(-1);
			EXPECT_EQ(live(), liveBefore) << "allocation " << n << " of " << needed;
		}
	}
}

}  // namespace

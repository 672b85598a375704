#include "Kinds.h"
#include "TestCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

namespace {

// Counted for the whole process; `failAt` makes the allocation of that number throw.
long allocations = 0;
long live = 0;
long failAt = -1;

}  // namespace

void* operator new(std::size_t size)
{
	if (++allocations == failAt)
		throw std::bad_alloc();
	if (void* memory = std::malloc(size == 0 ? 1 : size)) {
		live++;
		return memory;
	}
	throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
	if (memory != nullptr)
		live--;
	std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
	operator delete(memory);
}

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
			const long before = allocations;
			while (firework->alive) {
				firework->Update();
				firework->Draw(canvas.View());
			}
			firework->Draw(canvas.View());
			EXPECT_EQ(allocations, before);
			delete firework;
		}
	}
}

// A failed allocation while a firework is built loses nothing: what was made is freed, and the
// failure reaches the caller.
TEST(Allocation, FailedBuildFreesWhatItMade)
{
	for (const auto& build : kKinds) {
		srandom(11);
		const long start = allocations;
		const long liveBefore = live;
		delete build();
		const long needed = allocations - start;
		ASSERT_EQ(live, liveBefore);
		for (long n = 1; n <= needed; n++) {
			srandom(11);
			failAt = allocations + n;
			EXPECT_THROW(build(), std::bad_alloc) << "allocation " << n << " of " << needed;
			failAt = -1;
			EXPECT_EQ(live, liveBefore) << "allocation " << n << " of " << needed;
		}
	}
}

}  // namespace

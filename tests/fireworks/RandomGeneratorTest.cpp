// The generator must return exactly what libc's random() returns, seed for seed, over long runs.
#include "fireworks/RandomGenerator.h"
#include "fireworks/GetRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// 0 seeds as 1; seeds from 2^31 on start negative in libc's signed seed words.
constexpr uint32 kSeeds[] = {0, 1, 2, 7, 127773, 20240607, 2147483647, 2147483648u, 4294967295u};

std::vector<uint32> LibcRun(uint32 seed, size_t skip, size_t count)
{
	srandom(seed);
	for (size_t i = 0; i < skip; i++)
		random();
	std::vector<uint32> values(count);
	for (uint32& value : values)
		value = uint32(random());
	return values;
}

TEST(RandomGenerator, SeededAsLibcItReturnsWhatLibcReturns)
{
	constexpr size_t kCount = 3'000'000;
	for (uint32 seed : kSeeds) {
		const std::vector<uint32> expected = LibcRun(seed, 0, kCount);
		RandomGenerator generator;
		generator.Seed(seed);
		for (size_t i = 0; i < kCount; i++)
			ASSERT_EQ(generator.Next(), expected[i]) << "seed " << seed << ", value " << i;
	}
}

TEST(RandomGenerator, UnseededItStartsAsLibcDoes)
{
	const std::vector<uint32> expected = LibcRun(1, 0, 1000);
	RandomGenerator generator;
	for (uint32 value : expected)
		ASSERT_EQ(generator.Next(), value);
}

// Taken over anywhere in libc's cycle of 31 words, it goes on as libc would have, and libc moves
// on to other values, so that two runs taken over one after the other do not repeat each other.
TEST(RandomGenerator, TakenOverItGoesOnFromWhereLibcStands)
{
	constexpr size_t kCount = 100'000;
	for (uint32 seed : kSeeds) {
		for (size_t skip : {size_t(0), size_t(1), size_t(30), size_t(31), size_t(1000)}) {
			const std::vector<uint32> expected = LibcRun(seed, skip, kCount);
			LibcRun(seed, skip, 0);
			RandomGenerator generator;
			generator.TakeOverLibc();
			std::vector<uint32> libcAfter(kCount);
			for (uint32& value : libcAfter)
				value = uint32(random());
			for (size_t i = 0; i < kCount; i++)
				ASSERT_EQ(generator.Next(), expected[i])
					<< "seed " << seed << " after " << skip << ", value " << i;
			EXPECT_NE(libcAfter, expected) << "seed " << seed << " after " << skip;
		}
	}
}

// GetRandom draws from the generator installed for its thread, and only there: another thread
// draws from libc meanwhile.
TEST(RandomGenerator, InstalledForAThreadItFeedsThatThreadsDraws)
{
	RandomGenerator mine;
	mine.Seed(99);
	RandomGenerator copy;
	copy.Seed(99);
	const std::vector<uint32> libc = LibcRun(5, 0, 2);
	srandom(5);
	std::vector<uint32> drawn;
	{
		RandomGenerator::Use use(&mine);
		std::thread other([] {
			EXPECT_EQ(RandomGenerator::Installed(), nullptr);
			GetRandom(0, RandomGenerator::kMax - 1);
		});
		other.join();
		// [0, kMax - 1] maps each raw value onto itself.
		for (int i = 0; i < 100; i++)
			drawn.push_back(GetRandom(0, RandomGenerator::kMax - 1));
	}
	EXPECT_EQ(RandomGenerator::Installed(), nullptr);
	for (uint32 value : drawn)
		EXPECT_EQ(value, copy.Next());
	EXPECT_EQ(uint32(random()), libc[1]) << "libc gave only the other thread's draw";
}

}  // namespace

#include "fireworks/Recycling.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Taken {
	unsigned char* block;
	std::size_t size;
	unsigned char mark;
};

// A block kept for reuse goes only to a block of its own size: none must reach into another,
// also once blocks come back and are taken again, and every block is aligned as the heap's are.
TEST(Recycling, BlocksOfMixedSizesKeepToThemselves)
{
	const std::size_t sizes[] = {48, 64, 24, 40, 200};
	std::vector<Taken> taken;
	auto take = [&taken](std::size_t size) {
		auto* block = static_cast<unsigned char*>(Recycling::Take(size));
		const auto mark = static_cast<unsigned char>(taken.size() % 251 + 1);
		std::memset(block, mark, size);
		taken.push_back({block, size, mark});
	};
	for (int round = 0; round < 3000; round++)
		take(sizes[round % std::size(sizes)]);
	// Every other one back, then as many again, so that reused and newly cut blocks mix.
	std::vector<Taken> kept;
	for (std::size_t i = 0; i < taken.size(); i++) {
		if (i % 2 == 0)
			Recycling::Give(taken[i].block, taken[i].size);
		else
			kept.push_back(taken[i]);
	}
	taken = kept;
	for (int round = 0; round < 3000; round++)
		take(sizes[round % std::size(sizes)]);

	for (const Taken& t : taken) {
		EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t.block) % alignof(std::max_align_t), 0u);
		for (std::size_t i = 0; i < t.size; i++)
			ASSERT_EQ(t.block[i], t.mark) << "a block of " << t.size << " at byte " << i;
	}
	for (const Taken& t : taken)
		Recycling::Give(t.block, t.size);
	Recycling::Release();
}

}  // namespace

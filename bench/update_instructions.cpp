// The update passes of fireworks_bench's Update/* without its clock, for callgrind to count the
// instructions of (bench/update-ir.sh): the counts repeat exactly where times scatter on a loaded
// machine.
//
//   update_instructions KIND ROUNDS     (KIND: Mixed, Standard, Swirlie, Multi or Massive)
#include "fireworks/RandomGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "MidBurst.h"

using namespace midburst;

// Only this is counted (callgrind --toggle-collect); building the fireworks is not.
[[gnu::noinline]] void CountedPasses(const std::vector<std::unique_ptr<FireWork>>& fireworks)
{
	for (int pass = 0; pass < kMidBurst; pass++)
		UpdatePass(fireworks);
}

int main(int argc, char** argv)
{
	const std::vector<Build>* kinds = nullptr;
	for (const auto& [name, passKinds] : kPasses) {
		if (argc == 3 && name == argv[1])
			kinds = &passKinds;
	}
	const int rounds = argc == 3 ? std::atoi(argv[2]) : 0;
	if (kinds == nullptr || rounds <= 0) {
		std::fprintf(stderr,
			"usage: update_instructions Mixed|Standard|Swirlie|Multi|Massive ROUNDS\n");
		return 2;
	}
	RandomGenerator generator;
	RandomGenerator::Use drawing(&generator);
	std::vector<std::unique_ptr<FireWork>> fireworks;
	for (int round = 0; round < rounds; round++) {
		Fill(fireworks, *kinds);
		CountedPasses(fireworks);
	}
	// The passes made, for the script to divide by.
	std::printf("%d\n", rounds * kMidBurst);
	return 0;
}

#include "fireworks/RandomGenerator.h"

#include <cstring>
#include <mutex>

RandomGenerator::RandomGenerator()
{
	initstate_r(1, reinterpret_cast<char*>(state), sizeof state, &data);
}

void RandomGenerator::TakeOverLibc()
{
	// Whoever takes libc's state over holds libc on a scratch state for a moment.
	static std::mutex taking;
	std::lock_guard lock(taking);

	// initstate hands back libc's state with its place recorded in it, which is what setstate
	// takes: a copy of it is a state of our own at the same place. Only a program that gave libc
	// a state of another size gets a generator seeded from libc instead.
	int32_t scratch[32];
	char* libc = initstate(1, reinterpret_cast<char*>(scratch), sizeof scratch);
	// setstate_r records the place of the state it leaves in that state before it reads the new
	// one: so it leaves ours for libc's, which tells its size, before ours takes the copy.
	const bool same = setstate_r(libc, &data) == 0 && data.rand_deg == 31;
	if (same)
		std::memcpy(state, libc, sizeof state);
	setstate_r(reinterpret_cast<char*>(state), &data);
	setstate(libc);
	if (!same)
		Seed(uint32(random()));
	srandom(uint32(random()));
}

#include "fireworks/RandomGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

void RandomGenerator::Seed(uint32 seed)
{
	if (seed == 0)
		seed = 1;
	// The seed words come from 16807 * word mod (2^31 - 1), computed as libc does, in signed
	// 32-bit words: a seed of 2^31 or more starts negative there, and must here too.
	int32 word = int32(seed);
	state[0] = uint32(word);
	for (size_t i = 1; i < kDegree; i++) {
		const int64 high = word / 127773;
		const int64 low = word % 127773;
		word = int32(16807 * low - 2836 * high);
		if (word < 0)
			word += int32(kMax);
		state[i] = uint32(word);
	}
	front = kSeparation;
	rear = 0;
	// libc discards ten rounds of the state before the first value.
	for (size_t i = 0; i < 10 * kDegree; i++)
		Next();
}

RandomGenerator RandomGenerator::TakeOverLibc()
{
	// Whoever takes libc's state over holds libc on a scratch state for a moment.
	static std::mutex taking;
	std::lock_guard lock(taking);

	// initstate hands back libc's state array with its position recorded in it, which is what
	// setstate takes; setstate_r reads the same record into the open fields of random_data.
	int32_t scratch[kDegree + 1];
	char* libc = initstate(1, reinterpret_cast<char*>(scratch), sizeof scratch);
	int32_t reader[kDegree + 1];
	random_data position = {};
	initstate_r(1, reinterpret_cast<char*>(reader), sizeof reader, &position);
	RandomGenerator generator;
	const bool read = setstate_r(libc, &position) == 0 && position.rand_deg == int(kDegree)
		&& position.rand_sep == int(kSeparation);
	if (read) {
		// Copied while no thread can draw from it.
		std::copy_n(position.state, kDegree, generator.state);
		generator.front = size_t(position.fptr - position.state);
		generator.rear = size_t(position.rptr - position.state);
	}
	setstate(libc);
	// Only a program that gave libc a state of another size gets a generator seeded instead.
	if (!read)
		generator.Seed(uint32(random()));
	srandom(uint32(random()));
	return generator;
}

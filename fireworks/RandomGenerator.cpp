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
	uint32 ring[kDegree];
	int32 word = int32(seed);
	ring[0] = uint32(word);
	for (size_t i = 1; i < kDegree; i++) {
		const int64 high = word / 127773;
		const int64 low = word % 127773;
		word = int32(16807 * low - 2836 * high);
		if (word < 0)
			word += int32(kMax);
		ring[i] = uint32(word);
	}
	TakeRing(ring, kSeparation);
	// libc discards ten rounds of the state before the first value.
	for (int round = 0; round < 10; round++)
		Take(next, kDegree);
}

size_t RandomGenerator::MakeMore(size_t place)
{
	std::copy(words + kWords - kDegree, words + kWords, words);
	// The words 3, 2 and 1 places back stay in registers: each new word costs one addition and
	// one store.
	static_assert(kSeparation == 3 && (kWords - kDegree) % 6 == 0);
	uint64 back3 = words[kDegree - 3];
	uint64 back2 = words[kDegree - 2];
	uint64 back1 = words[kDegree - 1];
	// Two rounds a turn: the loop's own test and step cost a third of the work at one.
#pragma GCC unroll 2
	for (size_t i = kDegree; i < kWords; i += 3) {
		words[i] = back3 += words[i - kDegree];
		words[i + 1] = back2 += words[i + 1 - kDegree];
		words[i + 2] = back1 += words[i + 2 - kDegree];
	}
	return place - (kWords - kDegree);
}

void RandomGenerator::TakeRing(const uint32* ring, size_t front)
{
	for (size_t i = 0; i < kDegree; i++)
		words[kWords - kDegree + i] = ring[(front + i) % kDegree];
	next = kWords;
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
		// Copied while no thread can draw from it. The front is the oldest word; the rear, always
		// the separation behind it in the ring, follows from it.
		uint32 ring[kDegree];
		std::copy_n(position.state, kDegree, ring);
		generator.TakeRing(ring, size_t(position.fptr - position.state));
	}
	setstate(libc);
	// Only a program that gave libc a state of another size gets a generator seeded instead.
	if (!read)
		generator.Seed(uint32(random()));
	srandom(uint32(random()));
	return generator;
}

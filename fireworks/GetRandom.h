#pragma once

#include "fireworks/RandomGenerator.h"
#include "fireworks/RandomSource.h"

#include <support/SupportDefs.h>

#include <cstdlib>
#include <utility>

// The value of [a, b] (a <= b) that a raw value 0..kMax stands for: a + r * n / kMax, where the
// top value alone, which would land one above b, gives b.
inline uint32 MapRandom(uint32 raw, uint32 a, uint32 b)
{
	if (raw >= RandomSource::kMax)
		return b;
	// Counted in 64 bits, so that the full range [0, 2^32 - 1] does not wrap to an empty one.
	const uint64 count = uint64(b) - a + 1;
	return a + uint32(uint64(raw) * count / RandomSource::kMax);
}

// A uniform integer in the closed range [a, b]; every random choice of the simulation is one call.
// Bounds given in reverse order are taken as the range [b, a]. The raw value comes from the source
// a test installed, else from the generator installed for the calling thread, else from libc's
// random(). Inline: an update pass makes tens of thousands of these.
inline uint32 GetRandom(uint32 a, uint32 b)
{
	if (a > b)
		std::swap(a, b);
	uint32 raw;
	if (RandomSource* source = RandomSource::Installed(); source != nullptr) [[unlikely]]
		raw = source->Next(a, b);
	else if (RandomGenerator* generator = RandomGenerator::Installed(); generator != nullptr)
		raw = generator->Next();
	else
		raw = uint32(random());
	return MapRandom(raw, a, b);
}

// The draws of the update's hot loops, each giving exactly what GetRandom gives. Where a thread
// has its generator and no test installed a source, the loop draws straight from the generator:
// with no call left in it, the compiler keeps the generator's place in registers, where each
// GetRandom would store and load it again.
class GeneratorDraws {
public:
	explicit GeneratorDraws(RandomGenerator& generator) : generator(generator) {}
	uint32 operator()(uint32 a, uint32 b) const
	{
		if (a > b)
			std::swap(a, b);
		return MapRandom(generator.Next(), a, b);
	}

private:
	RandomGenerator& generator;
};

struct GetRandomDraws {
	uint32 operator()(uint32 a, uint32 b) const { return GetRandom(a, b); }
};

// Runs loop(draws) with the draws that fit the calling thread.
template <class Loop> void WithDraws(Loop loop)
{
	RandomGenerator* generator = RandomGenerator::Installed();
	if (generator != nullptr && RandomSource::Installed() == nullptr)
		loop(GeneratorDraws(*generator));
	else
		loop(GetRandomDraws());
}

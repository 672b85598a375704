#pragma once

#include "fireworks/RandomGenerator.h"
#include "fireworks/RandomSource.h"

#include <support/SupportDefs.h>

#include <cstdlib>
#include <utility>

// The value of [a, b] (a <= b) that a raw value 0..kMax stands for: a + r * n / kMax, where the
// top value alone, which would land one above b, gives b.
constexpr uint32 MapRandom(uint32 raw, uint32 a, uint32 b)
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
// random().
inline uint32 GetRandom(uint32 a, uint32 b)
{
	if (a > b)
		std::swap(a, b);
	uint32 raw;
	if (RandomSource* source = RandomSource::Installed(); source != nullptr)
		raw = source->Next(a, b);
	else if (RandomGenerator* generator = RandomGenerator::Installed(); generator != nullptr)
		raw = generator->Next();
	else
		raw = uint32(random());
	return MapRandom(raw, a, b);
}

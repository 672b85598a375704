#include "fireworks/GetRandom.h"

#include "fireworks/RandomSource.h"

#include <cstdlib>
#include <utility>

uint32 GetRandom(uint32 a, uint32 b)
{
	if (a > b)
		std::swap(a, b);
	RandomSource* source = RandomSource::Installed();
	const uint32 raw = source != nullptr ? source->Next(a, b) : uint32(random());
	// The top value alone would land one above b.
	if (raw >= RandomSource::kMax)
		return b;
	// Counted in 64 bits, so that the full range [0, 2^32 - 1] does not wrap to an empty one.
	const uint64 count = uint64(b) - a + 1;
	return a + uint32(uint64(raw) * count / RandomSource::kMax);
}

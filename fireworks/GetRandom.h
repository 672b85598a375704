#pragma once

#include "fireworks/RandomGenerator.h"
#include "fireworks/RandomSource.h"

#include <support/SupportDefs.h>

#include <bit>
#include <cstdlib>
#include <utility>

// The value of [a, b] (a <= b) that a raw value 0..kMax stands for: a + r * n / kMax, where the
// top value alone, which would land one above b, gives b.
constexpr uint32 MapRandom(uint32 raw, uint32 a, uint32 b)
{
	// Counted in 64 bits, so that the full range [0, 2^32 - 1] does not wrap to an empty one.
	const uint64 count = uint64(b) - a + 1;
	// A count of 2^k up to 2^31 splits the raw values at the multiples of 2^(31 - k), the top
	// value included: the value is the top k bits, with no multiplication and no test. The hot
	// loops' ranges [1, 2] and [4, 7] are such.
	if (std::has_single_bit(count) && count <= RandomSource::kMax)
		return a + (raw >> (31 - std::countr_zero(count)));
	if (raw >= RandomSource::kMax)
		return b;
	return a + uint32(uint64(raw) * count / RandomSource::kMax);
}

// The raw values that MapRandom maps onto one value of a range: low..high, both included.
struct RawInterval {
	uint32 low;
	uint32 high;
};

// The raw values that give `value` of [a, b] (a <= value <= b): a + k needs k * kMax <= r * n <
// (k + 1) * kMax, and b takes the top value too.
constexpr RawInterval RawValuesOf(uint32 value, uint32 a, uint32 b)
{
	const uint64 count = uint64(b) - a + 1;
	const uint64 k = value - a;
	// The smallest r with r * n >= m * kMax.
	const auto first = [count](uint64 m) {
		return uint32((m * RandomSource::kMax + count - 1) / count);
	};
	return {first(k), value == b ? RandomSource::kMax : first(k + 1) - 1};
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

// The draws of the update's hot loops, each giving exactly what GetRandom gives: random(a, b) is
// GetRandom(a, b), random.Is(a, b, value) is GetRandom(a, b) == value, random.Group(n) hands
// out the next n draws, to be made one by one in the same way, and random.Aside(f) runs f, which
// may call GetRandom, in its turn among the draws. Where a thread has its generator
// and no test installed a source, the loop draws straight from the generator: with no call left
// in it, the compiler keeps the generator's place in a register, where each GetRandom would store
// and load it again, and a group tests the place once for all its draws.

// Draws from words taken from the generator, in their order.
class WordDraws {
public:
	explicit WordDraws(const uint64* words) : words(words) {}
	uint32 operator()(uint32 a, uint32 b)
	{
		if (a > b)
			std::swap(a, b);
		return MapRandom(uint32(*words++) >> 1, a, b);
	}
	// A test of one value costs no multiplication: the raw values that give it are one interval,
	// fixed for fixed bounds, and so are the words whose top 31 bits they are.
	bool Is(uint32 a, uint32 b, uint32 value)
	{
		const RawInterval raw = RawValuesOf(value, a, b);
		return uint32(*words++) - 2 * raw.low <= 2 * (raw.high - raw.low) + 1;
	}

private:
	const uint64* words;
};

class GeneratorDraws {
public:
	explicit GeneratorDraws(RandomGenerator& generator) : cursor(generator) {}
	uint32 operator()(uint32 a, uint32 b) { return Group(1)(a, b); }
	bool Is(uint32 a, uint32 b, uint32 value) { return Group(1).Is(a, b, value); }
	// At most RandomGenerator::kMostTaken.
	WordDraws Group(size_t count) { return WordDraws(cursor.Take(count)); }
	template <class F> void Aside(F f) { cursor.Aside(f); }

private:
	RandomGenerator::Cursor cursor;
};

struct GetRandomDraws {
	uint32 operator()(uint32 a, uint32 b) { return GetRandom(a, b); }
	bool Is(uint32 a, uint32 b, uint32 value) { return GetRandom(a, b) == value; }
	GetRandomDraws Group(size_t) { return {}; }
	template <class F> void Aside(F f) { f(); }
};

// -value where `negate`, else value, the same to the bit, without a branch: the hot loops' signs
// are coin tosses, which no branch predictor guesses.
inline double NegatedIf(bool negate, double value)
{
	return std::bit_cast<double>(std::bit_cast<uint64>(value) ^ (uint64(negate) << 63));
}

// Runs loop(draws) with the draws that fit the calling thread.
template <class Loop> void WithDraws(Loop loop)
{
	RandomGenerator* generator = RandomGenerator::Installed();
	if (generator != nullptr && RandomSource::Installed() == nullptr) {
		GeneratorDraws draws(*generator);
		loop(draws);
	} else {
		GetRandomDraws draws;
		loop(draws);
	}
}

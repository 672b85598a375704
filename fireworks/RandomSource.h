#pragma once

#include "fireworks/RandomGenerator.h"

#include <support/SupportDefs.h>

// Where GetRandom takes its raw values from when a test installs a source of its own, so that a
// run can be replayed draw by draw. It takes precedence over every generator.
class RandomSource {
public:
	// The largest raw value, as random() yields it.
	static constexpr uint32 kMax = RandomGenerator::kMax;

	virtual ~RandomSource() = default;

	// A raw value 0..kMax for the draw GetRandom(a, b) is making; the range lets a scripted
	// source check that it answers the call it expects.
	virtual uint32 Next(uint32 a, uint32 b) = 0;

	// Every later GetRandom draws from `source`; nullptr goes back to the generators.
	static void Install(RandomSource* source) { installed = source; }
	static RandomSource* Installed() { return installed; }

private:
	static inline RandomSource* installed = nullptr;
};

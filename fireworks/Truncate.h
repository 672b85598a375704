#pragma once

#include <support/SupportDefs.h>

// Floating values are cut toward zero everywhere in the simulation. These do it without undefined
// conversions, whatever the value: a gravity read from a file can make any velocity.

// Saturates at about ±2^62 (so that differences of two results still fit); NaN gives 0.
int64 TruncateSaturated(double value);

// TruncateWrapped for values beyond ±2^63, NaN and infinities.
uint32 TruncateWrappedFar(double value);

// Modulo 2^32, as positions are kept; NaN and infinities give 0. Inline, since every move of a
// particle takes two: values within ±2^63 convert straight, which is the same modulo 2^32.
inline uint32 TruncateWrapped(double value)
{
	constexpr double kNear = 9223372036854775808.0;  // 2^63
	if (value > -kNear && value < kNear)
		return uint32(int64(value));
	return TruncateWrappedFar(value);
}

#pragma once

#include <support/SupportDefs.h>

#include <bit>
#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Floating values are cut toward zero everywhere in the simulation. These do it without undefined
// conversions, whatever the value: a gravity read from a file can make any velocity.

// Saturates at ±2^62 (so that differences of two results still fit); NaN gives 0. Within the
// limits the conversion itself cuts toward zero.
inline int64 TruncateSaturated(double value)
{
	constexpr double kLimit = 4611686018427387904.0;  // 2^62
	if (std::isnan(value))
		return 0;
	if (value >= kLimit)
		return int64(kLimit);
	if (value <= -kLimit)
		return -int64(kLimit);
	return int64(value);
}

// The part of TruncateWrapped beyond ±2^63 (and at -2^63), where the value is a whole number: its
// mantissa shifted left by 11 or more bits, whose low 32 bits are the remainder; from 2^84 on, and
// for NaN and infinities, nothing is left. Out of line and touching no memory, so that the hot
// loops keep their values in registers around the call they never make.
[[gnu::cold, gnu::const]] inline uint32 TruncateWrappedFar(double value)
{
	const uint64 bits = std::bit_cast<uint64>(value);
	const int32 shift = int32((bits >> 52) & 0x7ff) - 1075;
	if (shift >= 32)
		return 0;
	const uint32 low = uint32(((bits & 0xfffffffffffffull) | 0x10000000000000ull) << shift);
	return bits >> 63 != 0 ? 0u - low : low;
}

// Modulo 2^32, as positions are kept; NaN and infinities give 0. Inline and without calls, since
// every move of a particle takes two in the hot loops.
inline uint32 TruncateWrapped(double value)
{
#if defined(__x86_64__)
	// The processor's conversion cuts toward zero and gives 2^63 negated for NaN and for every
	// value it cannot hold: one test of the result, where a test of the value takes two.
	const int64 cut = _mm_cvttsd_si64(_mm_set_sd(value));
	if (cut != INT64_MIN) [[likely]]
		return uint32(cut);
#else
	// Within ±2^63 the conversion is exact, and the same modulo 2^32.
	constexpr double kNear = 9223372036854775808.0;  // 2^63
	if (value > -kNear && value < kNear) [[likely]]
		return uint32(int64(value));
#endif
	return TruncateWrappedFar(value);
}

#pragma once

#include <support/SupportDefs.h>

#include <bit>
#include <cmath>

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

// Modulo 2^32, as positions are kept; NaN and infinities give 0.
inline uint32 TruncateWrapped(double value)
{
	// Within ±2^63 the conversion is exact, and the same modulo 2^32.
	constexpr double kNear = 9223372036854775808.0;  // 2^63
	if (value > -kNear && value < kNear)
		return uint32(int64(value));
	// Beyond, the value is a whole number: its mantissa shifted left by 11 or more bits, whose
	// low 32 bits are the remainder; from 2^84 on, and for NaN and infinities, nothing is left.
	const uint64 bits = std::bit_cast<uint64>(value);
	const int32 shift = int32((bits >> 52) & 0x7ff) - 1075;
	if (shift >= 32)
		return 0;
	const uint32 low = uint32(((bits & 0xfffffffffffffull) | 0x10000000000000ull) << shift);
	return bits >> 63 != 0 ? 0u - low : low;
}

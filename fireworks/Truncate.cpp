#include "fireworks/Truncate.h"

#include <algorithm>
#include <cmath>

int64 TruncateSaturated(double value)
{
	constexpr double kLimit = 4611686018427387904.0;  // 2^62
	if (std::isnan(value))
		return 0;
	return int64(std::clamp(std::trunc(value), -kLimit, kLimit));
}

uint32 TruncateWrappedFar(double value)
{
	constexpr double kRange = 4294967296.0;  // 2^32
	if (!std::isfinite(value))
		return 0;
	double wrapped = std::fmod(std::trunc(value), kRange);
	if (wrapped < 0)
		wrapped += kRange;
	return uint32(wrapped);
}

/*
 * Cuts a double toward zero and holds it within the limit.
 */
#include "fireworks/Truncate.h"

#include <algorithm>
#include <cmath>

int64 TruncateSaturated(double value)
{
	constexpr double kLimit = 4611686018427387904.0;  // 2^62
	// Clamp would pass NaN on to an undefined conversion.
	if (std::isnan(value))
		return 0;
	return int64(std::clamp(std::trunc(value), -kLimit, kLimit));
}

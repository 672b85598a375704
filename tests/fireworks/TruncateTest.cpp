// Velocities may be anything a stored gravity makes of them: the truncations must give what cutting
// toward zero and then clamping, or taking the remainder modulo 2^32, gives, near and far, for
// either sign.
#include "fireworks/Truncate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

uint32 WrappedReference(double value)
{
	constexpr double kRange = 4294967296.0;
	if (!std::isfinite(value))
		return 0;
	double wrapped = std::fmod(std::trunc(value), kRange);
	if (wrapped < 0)
		wrapped += kRange;
	return uint32(wrapped);
}

int64 SaturatedReference(double value)
{
	constexpr double kLimit = 0x1p62;
	if (std::isnan(value))
		return 0;
	return int64(std::clamp(std::trunc(value), -kLimit, kLimit));
}

std::vector<double> Values()
{
	std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.9, -1.9, 4294967295.5, 4294967296.0,
		-4294967296.0, -4294967297.5, 0x1p62, -0x1p62, std::nextafter(0x1p62, 0.0),
		9223372036854775807.0, 9223372036854775808.0, -9223372036854775808.0,
		18446744073709551616.0, 0x1p84, -0x1p84, 0x1p83 + 0x1p31, 1e300, -1e300,
		std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
		std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::infinity(),
		-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
	// Every binary exponent, with mantissas of every kind, and their neighbours.
	std::mt19937_64 random(3);
	for (int exponent = -4; exponent <= 100; exponent++)
		for (int i = 0; i < 200; i++) {
			const double value = std::ldexp(1.0 + double(random() >> 12) * 0x1p-52, exponent);
			values.push_back(value);
			values.push_back(-value);
			values.push_back(std::nextafter(value, 0.0));
		}
	return values;
}

TEST(Truncate, SaturatedCutsTowardZeroWithinTheLimits)
{
	for (double value : Values())
		EXPECT_EQ(TruncateSaturated(value), SaturatedReference(value)) << std::hexfloat << value;
}

TEST(Truncate, WrappedIsTheRemainderOfTheWholePartEverywhere)
{
	for (double value : Values())
		EXPECT_EQ(TruncateWrapped(value), WrappedReference(value)) << std::hexfloat << value;
}

}  // namespace

// Positions wrap modulo 2^32 whatever the velocity: the truncation must give what cutting toward
// zero and taking the remainder gives, near and far, for either sign.
#include "fireworks/Truncate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

uint32 Reference(double value)
{
	constexpr double kRange = 4294967296.0;
	if (!std::isfinite(value))
		return 0;
	double wrapped = std::fmod(std::trunc(value), kRange);
	if (wrapped < 0)
		wrapped += kRange;
	return uint32(wrapped);
}

TEST(Truncate, WrappedIsTheRemainderOfTheWholePartEverywhere)
{
	std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.9, -1.9, 4294967295.5, 4294967296.0,
		-4294967296.0, -4294967297.5, 9223372036854775807.0, 9223372036854775808.0,
		-9223372036854775808.0, 18446744073709551616.0, 0x1p84, -0x1p84, 0x1p83 + 0x1p31, 1e300,
		-1e300, std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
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
	for (double value : values)
		EXPECT_EQ(TruncateWrapped(value), Reference(value)) << std::hexfloat << value;
}

}  // namespace

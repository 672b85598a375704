#include "ScriptedRandom.h"

#include "fireworks/GetRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

// Hands GetRandom one raw generator value.
class RawRandom : public RandomSource {
public:
	explicit RawRandom(uint32 value) : value(value) { RandomSource::Install(this); }
	~RawRandom() override { RandomSource::Install(nullptr); }
	uint32 Next(uint32, uint32) override { return value; }

private:
	uint32 value;
};

TEST(GetRandom, MapsRawValuesOntoTheRange)
{
	constexpr uint32 kTop = RandomSource::kMax;
	struct Case {
		uint32 raw;
		uint32 a;
		uint32 b;
		uint32 expected;
	} cases[] = {
		{0, 1, 10, 1},      // 0 gives a
		{kTop, 1, 10, 10},  // the single top value gives b, not b + 1
		{kTop - 1, 1, 10, 10},
		{715827882, 1, 3, 1},  // just below a third
		{715827883, 1, 3, 2},  // the first raw value of the second third
		{0, 5, 5, 5},
		{kTop / 2, 5, 5, 5},
		{kTop, 5, 5, 5},
		{0, 10, 1, 1},  // reverse order draws from [1, 10]
		{kTop, 10, 1, 10},
		{kTop / 2, 0, UINT32_MAX, 2147483646u},  // the full range does not collapse to a
		{kTop - 1, 0, UINT32_MAX, UINT32_MAX - 2},
	};
	for (const Case& c : cases) {
		RawRandom raw(c.raw);
		EXPECT_EQ(GetRandom(c.a, c.b), c.expected)
			<< "raw " << c.raw << " for [" << c.a << ", " << c.b << "]";
	}
}

TEST(GetRandom, ScriptedResultsComeBackExactly)
{
	for (auto [a, b] : {std::pair<uint32, uint32>{1, 2}, {140, 255}, {0, 5}, {63, 959}}) {
		for (uint32 value = a; value <= b; value++) {
			ScriptedRandom script({value});
			EXPECT_EQ(GetRandom(a, b), value);
		}
	}
}

TEST(GetRandom, PlatformDrawsCoverTheRangeEvenly)
{
	srandom(20240607);
	std::map<uint32, int> seen;
	constexpr int kDraws = 21000;
	for (int i = 0; i < kDraws; i++) {
		const uint32 value = GetRandom(10, 30);
		ASSERT_GE(value, 10u);
		ASSERT_LE(value, 30u);
		seen[value]++;
	}
	ASSERT_EQ(seen.size(), 21u);
	for (auto [value, count] : seen)
		EXPECT_NEAR(count, kDraws / 21, 150) << value;

	int twos = 0;
	for (int i = 0; i < kDraws; i++)
		twos += GetRandom(1, 2) == 2;
	EXPECT_NEAR(twos, kDraws / 2, 400);
}

}  // namespace

/*
 * Turns chosen answers into the raw numbers that GetRandom scales back to them, and stays the
 * installed source from construction to destruction. Next logs each range before it answers.
 */
#include "ScriptedSource.h"

#include <gtest/gtest.h>

ScriptedSource::ScriptedSource(std::vector<uint32> script, std::map<Range, uint32> fixed)
	: script(std::move(script)), fixed(std::move(fixed))
{
	Install(this);
}

ScriptedSource::~ScriptedSource()
{
	Install(nullptr);
}

uint32 ScriptedSource::Next(uint32 a, uint32 b)
{
	asked.emplace_back(a, b);
	uint32 value = a;
	if (nextAnswer < script.size())
		value = script[nextAnswer++];
	else if (auto found = fixed.find({a, b}); found != fixed.end())
		value = found->second;
	EXPECT_TRUE(value >= a && value <= b)
		<< value << " answers GetRandom(" << a << ", " << b << ")";
	// The smallest raw value that GetRandom's a + r * n / kMax maps to `value`.
	const uint64 n = uint64(b) - a + 1;
	// Rounding up matters: for 12 from (10, 14), n is 5 and a raw value below 2 * kMax / 5 would
	// give 11.
	return uint32(((uint64(value) - a) * kMax + n - 1) / n);
}

std::vector<ScriptedSource::Range> ScriptedSource::Take()
{
	return std::exchange(asked, {});
}

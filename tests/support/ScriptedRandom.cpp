/*
 * Installs itself as the random source and answers each draw from the script, then the fixed
 * table, then the lower bound, turning the answer into a raw value for GetRandom.
 */
#include "ScriptedRandom.h"

#include <gtest/gtest.h>

#include <utility>

ScriptedRandom::ScriptedRandom(std::vector<uint32> results, std::map<Call, uint32> fixed)
	: script(results.begin(), results.end()),
	  fixed(std::move(fixed)),
	  previous(RandomSource::Installed())
{
	RandomSource::Install(this);
}

ScriptedRandom::~ScriptedRandom()
{
	RandomSource::Install(previous);
}

void ScriptedRandom::Then(std::initializer_list<uint32> results)
{
	script.insert(script.end(), results);
}

std::vector<ScriptedRandom::Call> ScriptedRandom::TakeCalls()
{
	return std::exchange(calls, {});
}

uint32 ScriptedRandom::Next(uint32 a, uint32 b)
{
	calls.push_back({a, b});
	uint32 result = a;
	if (!script.empty()) {
		result = script.front();
		script.pop_front();
	} else if (auto found = fixed.find({a, b}); found != fixed.end()) {
		result = found->second;
	}
	// The draw number counts from the last take or clear.
	if (result < a || result > b) {
		ADD_FAILURE() << "draw " << calls.size() << " is GetRandom(" << a << ", " << b
					  << "), which cannot yield the scripted " << result;
		result = a;
	}
	// The smallest raw value that GetRandom maps to the result.
	const uint64 count = uint64(b) - a + 1;
	// Adding count - 1 rounds up: for range 1 to 4 and result 3, count is 4 and this is kMax / 2
	// rounded up.
	return uint32((uint64(result - a) * kMax + count - 1) / count);
}

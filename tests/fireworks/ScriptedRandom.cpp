/*
 * Feeds GetRandom chosen results and logs the range of each draw. The constructor installs the
 * object and the destructor puts the previous source back, so nested instances must end in reverse
 * order.
 */
#include "ScriptedRandom.h"

#include <gtest/gtest.h>

ScriptedRandom::ScriptedRandom(std::initializer_list<uint32> results)
	: script(results), previous(RandomSource::Installed())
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

uint32 ScriptedRandom::Next(uint32 a, uint32 b)
{
	calls.push_back({a, b});
	uint32 result = a;
	if (!script.empty()) {
		result = script.front();
		script.pop_front();
	}
	// An impossible result fails the test but not the run, which goes on with the lower bound.
	if (result < a || result > b) {
		ADD_FAILURE() << "draw " << calls.size() << " is GetRandom(" << a << ", " << b
					  << "), which cannot yield the scripted " << result;
		result = a;
	}
	// The smallest raw value that GetRandom maps to the result.
	const uint64 count = uint64(b) - a + 1;
	// Rounds the division up. For GetRandom(1, 2) and result 2, count is 2 and the raw value is
	// half of kMax.
	return uint32((uint64(result - a) * kMax + count - 1) / count);
}

std::vector<ScriptedRandom::Call> ResetCalls()
{
	return {{5, 10}, {0, 2}, {1, 2}, {1, 2}, {1, 2}};
}

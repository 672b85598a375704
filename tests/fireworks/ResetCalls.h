#pragma once

#include "ScriptedRandom.h"

#include <vector>

// Every draw Particle::Reset makes, in order.
inline std::vector<ScriptedRandom::Call> ResetCalls()
{
	return {{5, 10}, {0, 2}, {1, 2}, {1, 2}, {1, 2}};
}

#pragma once

#include <support/SupportDefs.h>

// A uniform integer in the closed range [a, b]; every random choice of the simulation is one call.
// Bounds given in reverse order are taken as the range [b, a].
uint32 GetRandom(uint32 a, uint32 b);

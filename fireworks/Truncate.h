#pragma once

#include <support/SupportDefs.h>

// Floating values are cut toward zero everywhere in the simulation. These do it without undefined
// conversions, whatever the value: a gravity read from a file can make any velocity.

// Saturates at about ±2^62 (so that differences of two results still fit); NaN gives 0.
int64 TruncateSaturated(double value);

// Modulo 2^32, as positions are kept; NaN and infinities give 0.
uint32 TruncateWrapped(double value);

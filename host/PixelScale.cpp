/*
 * Chooses a saver's whole-number pixel scale.
 */
#include "PixelScale.h"

#include "settings/Settings.h"

#include <algorithm>
#include <cmath>

int32 ScaleFor(const Monitor& monitor, uint32 asked)
{
	if (asked >= 1 && asked <= kMaxScale)
		return int32(asked);
	if (monitor.density == Monitor::Density::unknown)
		return 1;
	// 40 dpi rounds to 0, which the clamp raises to 1.
	return int32(std::clamp<long>(std::lround(monitor.dpi / 96), 1, kMaxScale));
}

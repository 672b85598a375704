#pragma once

#include <display/Monitor.h>

// The pixel scale of a saver on `monitor`: `asked` when it is 1 to kMaxScale; for 0 (auto), or
// a value beyond the range, round(dpi / 96) from 1 to kMaxScale, and 1 when the density is not
// known.
int32 ScaleFor(const Monitor& monitor, uint32 asked);

// The logical pixels across `pixels` at `scale`: the last one may be cut by the edge.
inline int32 LogicalExtent(int32 pixels, int32 scale)
{
	return (pixels + scale - 1) / scale;
}

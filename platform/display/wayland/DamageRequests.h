#pragma once

#include <graphics/IntRect.h>

#include <cstddef>
#include <vector>

// The rectangles a commit tells the compositor changed. libwayland 1.21 sends each as a request
// of 24 bytes into a buffer of 4 KiB, which a request past its end makes fatal while the
// compositor is slow to read: a frame's damage goes as at most kMostDamageRequests rectangles,
// whatever frames it gathers. Measured at 100 fireworks at 1920x1080, sway's share stayed at
// 1.8-2.3 % of a core from 4 to 128 rectangles, and ours fell from 3.7-4.2 % at 4 to 3.1-3.6 % at
// 64 and 128, which copy less than fewer, larger cells: 64 (1.5 KiB) leaves the buffer room for
// the rest of a frame's requests.
constexpr size_t kMostDamageRequests = 64;

// Fills `requests` with at most `most` rectangles inside `whole` that cover every pixel the
// rectangles [first, last) cover there: those rectangles themselves while they are few enough,
// else the bounds of what falls into each cell of a grid of at most `most` cells.
void DamageRequests(const IntRect* first, const IntRect* last, const IntRect& whole, size_t most,
	std::vector<IntRect>* requests);

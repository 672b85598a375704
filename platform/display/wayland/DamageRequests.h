#pragma once

#include <graphics/IntRect.h>

#include <cstddef>
#include <vector>

// The rectangles a commit tells the compositor changed. libwayland 1.21 sends each as a request
// of 24 bytes into a buffer of 4 KiB that a request past its end makes fatal when the compositor
// is slow to read, and sway repaints each rectangle with calls of its own: a frame's damage goes
// as at most kMostDamageRequests rectangles, whatever frames it gathers.
constexpr size_t kMostDamageRequests = 64;

// Fills `requests` with at most `most` rectangles inside `whole` that cover every pixel the
// rectangles [first, last) cover there: those rectangles themselves while they are few enough,
// else the bounds of what falls into each cell of a grid of at most `most` cells.
void DamageRequests(const IntRect* first, const IntRect* last, const IntRect& whole, size_t most,
	std::vector<IntRect>* requests);

#pragma once

#include <cstddef>

// Memory for the objects a saver makes and frees again and again, its fireworks and their
// particles: a freed block is kept for the next object of its size, so that once a run has seen
// its busiest moment its update passes allocate nothing. Safe from any thread (each saver has
// its own update thread).
class Recycling {
public:
	static void* Take(std::size_t size);
	static void Give(void* block, std::size_t size) noexcept;
	// The blocks taken from the heap so far: the most that were ever in use at once. A run
	// reaches a new most ever more and more rarely, but never for certain not again.
	static long Grown();
};

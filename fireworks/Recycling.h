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
	// Gives every block kept for reuse back to the heap: a run is over.
	static void Release();
	// The blocks taken from the heap so far, and those of them kept for reuse now. A run reaches
	// a new most in use at once ever more and more rarely, but never for certain not again.
	static long Grown();
	static long Kept();
};

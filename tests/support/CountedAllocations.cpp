#include "CountedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> allocations{0};
std::atomic<long> live{0};
std::atomic<long> failAt{-1};

}  // namespace

long Allocations()
{
	return allocations;
}
long LiveAllocations()
{
	return live;
}
void FailAllocation(long number)
{
	failAt = number;
}

void* operator new(std::size_t size)
{
	if (++allocations == failAt)
		throw std::bad_alloc();
	if (void* memory = std::malloc(size == 0 ? 1 : size)) {
		live++;
		return memory;
	}
	throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
	if (memory != nullptr)
		live--;
	std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
	operator delete(memory);
}

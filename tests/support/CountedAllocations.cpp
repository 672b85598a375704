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

// The library's other forms (std::stable_sort's buffer takes the nothrow one) come to the same
// counts, so that every allocation is one malloc that one of these frees.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	try {
		return operator new(size);
	} catch (const std::bad_alloc&) {
		return nullptr;
	}
}

void operator delete(void* memory, const std::nothrow_t&) noexcept
{
	operator delete(memory);
}

void* operator new[](std::size_t size)
{
	return operator new(size);
}

void operator delete[](void* memory) noexcept
{
	operator delete(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
	operator delete(memory);
}

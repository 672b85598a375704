#include "fireworks/Recycling.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace {

// The fireworks come in a handful of classes, so in a handful of sizes.
constexpr int kSizes = 16;

struct Free {
	Free* next;
};

struct Shelves {
	std::mutex mutex;
	std::size_t sizes[kSizes] = {};
	Free* first[kSizes] = {};
	int used = 0;

	// The shelf for `size`, or -1 when every shelf holds another size.
	int Find(std::size_t size)
	{
		for (int i = 0; i < used; i++)
			if (sizes[i] == size)
				return i;
		if (used == kSizes)
			return -1;
		sizes[used] = size;
		return used++;
	}
};

std::atomic<long> grown = 0;
std::atomic<long> kept = 0;

Shelves& TheShelves()
{
	// Nothing to tear down (a mutex and plain arrays), so blocks may come back at any moment of
	// the process's or the module's end.
	static Shelves shelves;
	return shelves;
}

// Room for the link while a block is kept.
std::size_t BlockSize(std::size_t size)
{
	return std::max(size, sizeof(Free));
}

}  // namespace

void* Recycling::Take(std::size_t size)
{
	size = BlockSize(size);
	Shelves& shelves = TheShelves();
	{
		std::lock_guard<std::mutex> lock(shelves.mutex);
		const int shelf = shelves.Find(size);
		if (shelf >= 0 && shelves.first[shelf] != nullptr) {
			Free* block = shelves.first[shelf];
			shelves.first[shelf] = block->next;
			kept--;
			return block;
		}
	}
	grown++;
	return ::operator new(size);
}

long Recycling::Grown()
{
	return grown;
}

void Recycling::Give(void* block, std::size_t size) noexcept
{
	if (block == nullptr)
		return;
	size = BlockSize(size);
	Shelves& shelves = TheShelves();
	std::lock_guard<std::mutex> lock(shelves.mutex);
	const int shelf = shelves.Find(size);
	if (shelf < 0) {
		::operator delete(block);
		return;
	}
	shelves.first[shelf] = new (block) Free{shelves.first[shelf]};
	kept++;
}

void Recycling::Release()
{
	Shelves& shelves = TheShelves();
	std::lock_guard<std::mutex> lock(shelves.mutex);
	for (int shelf = 0; shelf < shelves.used; shelf++) {
		while (Free* block = shelves.first[shelf]) {
			shelves.first[shelf] = block->next;
			::operator delete(block);
			kept--;
		}
	}
}

long Recycling::Kept()
{
	return kept;
}

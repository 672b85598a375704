#include "fireworks/Recycling.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>

namespace {

// The fireworks come in a handful of classes, so in a handful of sizes.
constexpr int kSizes = 16;

// Blocks of this size or less, the particles, are cut one after the other from slabs, without
// the heap's header between them: the particles a firework makes in a row lie back to back, a
// quarter fewer cache lines than the heap's blocks take, which the update loops stream.
constexpr std::size_t kMostCut = 64;
constexpr std::size_t kSlabBytes = 64 * 1024;

struct Free {
	Free* next;
};

// The head of a slab: the slab made before.
struct Slab {
	Slab* next;
};

struct Shelves {
	std::mutex mutex;
	std::size_t sizes[kSizes] = {};
	Free* first[kSizes] = {};
	// Of the shelves of cut blocks: where the next block never handed out lies, and how many
	// bytes of its slab are left from there.
	std::byte* uncut[kSizes] = {};
	std::size_t uncutBytes[kSizes] = {};
	int used = 0;
	Slab* slabs = nullptr;
	long slabCount = 0;
	long cutInUse = 0;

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

	void* Cut(int shelf);
	void FreeSlabs();
};

std::atomic<long> grown = 0;
std::atomic<long> kept = 0;

void* Shelves::Cut(int shelf)
{
	const std::size_t size = sizes[shelf];
	if (uncutBytes[shelf] < size) {
		auto* slab = static_cast<std::byte*>(::operator new(kSlabBytes));
		grown++;
		slabs = new (slab) Slab{slabs};
		slabCount++;
		// Past the head, at the alignment the heap's blocks have.
		uncut[shelf] = slab + alignof(std::max_align_t);
		uncutBytes[shelf] = kSlabBytes - alignof(std::max_align_t);
	}
	void* block = uncut[shelf];
	uncut[shelf] += size;
	uncutBytes[shelf] -= size;
	return block;
}

void Shelves::FreeSlabs()
{
	while (Slab* slab = slabs) {
		slabs = slab->next;
		::operator delete(slab);
	}
	slabCount = 0;
	for (int shelf = 0; shelf < used; shelf++) {
		if (sizes[shelf] <= kMostCut) {
			first[shelf] = nullptr;
			uncutBytes[shelf] = 0;
		}
	}
}

Shelves& TheShelves()
{
	// Nothing to tear down (a mutex and plain arrays), so blocks may come back at any moment of
	// the process's or the module's end.
	static Shelves shelves;
	return shelves;
}

// Sizes the heap's own alignment, so that a cut block is aligned as a heap block would be.
std::size_t BlockSize(std::size_t size)
{
	constexpr std::size_t kAlign = alignof(std::max_align_t);
	return (std::max(size, sizeof(Free)) + kAlign - 1) / kAlign * kAlign;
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
			if (size <= kMostCut)
				shelves.cutInUse++;
			else
				kept--;
			return block;
		}
		if (shelf >= 0 && size <= kMostCut) {
			void* block = shelves.Cut(shelf);
			shelves.cutInUse++;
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
	if (size <= kMostCut)
		shelves.cutInUse--;
	else
		kept++;
}

void Recycling::Release()
{
	Shelves& shelves = TheShelves();
	std::lock_guard<std::mutex> lock(shelves.mutex);
	for (int shelf = 0; shelf < shelves.used; shelf++) {
		if (shelves.sizes[shelf] <= kMostCut)
			continue;
		while (Free* block = shelves.first[shelf]) {
			shelves.first[shelf] = block->next;
			::operator delete(block);
			kept--;
		}
	}
	// Another saver's particles may still lie in the slabs.
	if (shelves.cutInUse == 0)
		shelves.FreeSlabs();
}

long Recycling::Kept()
{
	Shelves& shelves = TheShelves();
	std::lock_guard<std::mutex> lock(shelves.mutex);
	// The slabs count as kept once no block cut from them is in use.
	return kept + (shelves.cutInUse == 0 ? shelves.slabCount : 0);
}

/*
 * Keeps the process's windows in one list behind one mutex, which each method holds for its whole
 * body. Add appends, so the list runs from oldest to newest and index 0 is the oldest.
 */
#include <app/WindowRegistry.h>

#include <mutex>

namespace {

struct Entry {
	BWindow* window;
	BMessenger messenger;
};

struct Registry {
	std::mutex mutex;
	std::vector<Entry> entries;
};

// Never destroyed: window threads may still quit while the process tears down its statics.
Registry& Shared()
{
	static Registry* registry = new Registry;
	return *registry;
}

}  // namespace

void WindowRegistry::Add(BWindow* window, const BMessenger& messenger)
{
	Registry& registry = Shared();
	std::lock_guard<std::mutex> lock(registry.mutex);
	registry.entries.push_back({window, messenger});
}

void WindowRegistry::Remove(const BWindow* window)
{
	Registry& registry = Shared();
	std::lock_guard<std::mutex> lock(registry.mutex);
	// Compares addresses only and never follows the pointer; a window that is not listed changes
	// nothing.
	std::erase_if(registry.entries,
		[window](const Entry& entry) { return entry.window == window; });
}

int32 WindowRegistry::Count()
{
	Registry& registry = Shared();
	std::lock_guard<std::mutex> lock(registry.mutex);
	return int32(registry.entries.size());
}

BWindow* WindowRegistry::At(int32 index)
{
	Registry& registry = Shared();
	std::lock_guard<std::mutex> lock(registry.mutex);
	// Valid indexes run from 0 to Count() - 1: with two windows, 2 gives null.
	return index >= 0 && size_t(index) < registry.entries.size()
		? registry.entries[size_t(index)].window
		: nullptr;
}

std::vector<BMessenger> WindowRegistry::NewestFirst()
{
	Registry& registry = Shared();
	std::lock_guard<std::mutex> lock(registry.mutex);
	// Copies the messengers, so the caller can send to windows after the lock is released.
	std::vector<BMessenger> messengers;
	for (auto entry = registry.entries.rbegin(); entry != registry.entries.rend(); ++entry)
		messengers.push_back(entry->messenger);
	return messengers;
}

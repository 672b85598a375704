#pragma once

#include <app/Messenger.h>
#include <support/SupportDefs.h>

#include <vector>

class BWindow;

// The process's windows, oldest first. The interface kit adds each window as it is made and
// removes it as it quits; the application counts them, and quits those left open at its end,
// knowing them only by pointer and messenger.
class WindowRegistry {
public:
	static void Add(BWindow* window, const BMessenger& messenger);
	static void Remove(const BWindow* window);
	static int32 Count();
	static BWindow* At(int32 index);
	static std::vector<BMessenger> NewestFirst();
};

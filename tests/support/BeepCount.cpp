#include "BeepCount.h"

#include <kernel/OS.h>

#include <atomic>
#include <dlfcn.h>

namespace {

std::atomic<uint32> beeps = 0;

}  // namespace

// The program's own beep() comes before libplatform.so's, which it then calls, found by its
// mangled name.
status_t beep()
{
	beeps++;
	static const auto platformBeep = reinterpret_cast<status_t (*)()>(dlsym(RTLD_NEXT, "_Z4beepv"));
	return platformBeep();
}

uint32 beep_count()
{
	return beeps;
}

#include <app/MainLoop.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Constant-initialised, so registering works whichever static initialiser runs first.
MainLoop& (*registered)() = nullptr;

}  // namespace

MainLoop& MainLoop::Get()
{
	if (registered == nullptr) {
		std::fputs("no main loop registered: the display is missing from the library\n", stderr);
		std::abort();
	}
	return registered();
}

void MainLoop::Register(MainLoop& (*get)())
{
	registered = get;
}

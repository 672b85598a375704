// bevelk.so as the host sees it: loaded with dlopen, reached only through its two exports.
#include "SaverTest.h"

#include <kernel/VirtualClock.h>
#include <screensaver/ScreenSaver.h>

#include <dlfcn.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace {

using ModuleTest = SaverTest;

TEST_F(ModuleTest, ExportsOnlyTheFactoryAndTheVersion)
{
	// pclose as the deleter also closes the pipe and reaps nm when an assertion leaves the test
	// early.
	std::unique_ptr<FILE, int (*)(FILE*)> nm(
		popen("nm -D --defined-only --format=posix " BEVELK_MODULE, "r"), pclose);
	ASSERT_NE(nm, nullptr);
	std::set<std::string> names;
	char line[512];
	// With the posix format the symbol's name comes first, so cutting at the first blank leaves
	// the bare name.
	while (fgets(line, sizeof line, nm.get()) != nullptr)
		names.insert(std::string(line).substr(0, std::string(line).find(' ')));
	EXPECT_EQ(names, (std::set<std::string>{"instantiate_screen_saver", "saverVersionID"}));
}

TEST_F(ModuleTest, LoadsAndRunsThroughTheBaseClass)
{
	// RTLD_NOW makes an unresolved function fail here instead of at its first call.
	void* module = dlopen(BEVELK_MODULE, RTLD_NOW | RTLD_LOCAL);
	ASSERT_NE(module, nullptr) << dlerror();
	auto instantiate =
		reinterpret_cast<instantiate_screen_saver_func>(dlsym(module, kInstantiateSymbol));
	auto* version = static_cast<const int32*>(dlsym(module, kVersionSymbol));
	ASSERT_NE(instantiate, nullptr);
	ASSERT_NE(version, nullptr);
	EXPECT_EQ(*version, 0);

	BScreenSaver* saver = instantiate(nullptr, 1);
	ASSERT_NE(saver, nullptr);
	EXPECT_EQ(saver->InitCheck(), B_OK);
	Start(*saver);
	EXPECT_EQ(saver->TickSize(), Settings{}.updatespeed);
	for (int32 frame = 0; frame < 20; frame++) {
		saver->Draw(&view, frame);
		Tick(saver->TickSize());
	}
	saver->StopSaver();
	EXPECT_FALSE(All(0)) << "twenty frames and nothing shows";
	// The saver has to go before dlclose: its destructor is code inside the module, and running it
	// after an unload would jump into unmapped memory.
	delete saver;
	EXPECT_EQ(dlclose(module), 0);
}

}  // namespace

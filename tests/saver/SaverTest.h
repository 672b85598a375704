#pragma once

#include "ConfigHome.h"
#include "settings/Settings.h"

#include <graphics/Canvas.h>
#include <interface/View.h>
#include <kernel/OS.h>
#include <screensaver/ScreenSaver.h>

#include <gtest/gtest.h>

// Each test stores its settings in a directory of its own and, unless it asks for the real clock,
// runs on the virtual clock from 0, so that a saver made in it seeds its random numbers the same
// way every time. The clock stays virtual for the rest of the process once switched on.
class SaverTest : public testing::Test {
public:
	static constexpr int32 kWidth = 320;
	static constexpr int32 kHeight = 240;

protected:
	enum class Clock { Virtual, Real };
	explicit SaverTest(Clock clock = Clock::Virtual);
	~SaverTest() override;

	// Starts a run and waits for the update thread's first pass, which it makes at once: a clock
	// moved before that would move the thread's first deadline with it.
	void Start(BScreenSaver& saver, bool preview = false);
	// Writes the settings file that the next saver reads.
	void Store(const Settings& settings);
	// Moves the clock on and waits until every thread it woke is blocked again.
	static void Tick(bigtime_t step);
	// The semaphore of that name, or -1.
	static sem_id FindSem(const char* name);
	void Paint(uint32 pixel);
	// True when every pixel of the canvas is `pixel`.
	bool All(uint32 pixel) const;

	ConfigHome settingsHome;
	Canvas canvas{kWidth, kHeight};
	BView view{BRect(0, 0, kWidth - 1, kHeight - 1), "saver", B_FOLLOW_ALL_SIDES, B_WILL_DRAW};
};

/*
 * Drives a saver in step with the virtual clock and looks at what it drew. The constructor gives
 * the view an offscreen canvas, so Paint and All work on the pixels that Draw changes. Start and
 * Tick end by waiting for idle threads, so the next line of a test meets finished passes.
 */
#include "SaverTest.h"

#include <kernel/VirtualClock.h>

#include <algorithm>
#include <cstring>

SaverTest::SaverTest(Clock clock)
{
	if (clock == Clock::Virtual)
		use_virtual_clock(0);
	view.SetOffscreenCanvas(&canvas);
}

SaverTest::~SaverTest() = default;

void SaverTest::Start(BScreenSaver& saver, bool preview)
{
	// A failed ASSERT leaves only this helper; the test that called it goes on.
	ASSERT_EQ(saver.StartSaver(&view, preview), B_OK);
	wait_for_virtual_clock_idle();
}

void SaverTest::Store(const Settings& settings)
{
	ASSERT_TRUE(WriteSettings(settings));
}

void SaverTest::Tick(bigtime_t step)
{
	ASSERT_EQ(advance_virtual_clock(step), B_OK);
	wait_for_virtual_clock_idle();
}

sem_id SaverTest::FindSem(const char* name)
{
	sem_info info;
	int32 cookie = 0;
	while (get_next_sem_info(0, &cookie, &info) == B_OK) {
		if (std::strcmp(info.name, name) == 0)
			return info.sem;
	}
	return -1;
}

void SaverTest::Paint(uint32 pixel)
{
	std::fill_n(canvas.Pixels(), size_t(kWidth) * kHeight, pixel);
}

bool SaverTest::All(uint32 pixel) const
{
	const uint32* pixels = canvas.Pixels();
	return std::all_of(pixels, pixels + size_t(kWidth) * kHeight,
		[pixel](uint32 each) { return each == pixel; });
}

// Monitors as reported, the ones a run covers, their densities, and the news of a change.
#include "HeadlessApp.h"
#include "Monitors.h"

#include <app/Messenger.h>
#include <display/Monitor.h>
#include <interface/Screen.h>

#include <cmath>

namespace {

// Joins the names in the order given, so that comparing the text checks both which monitors there
// are and their order.
std::string Names(const std::vector<Monitor>& monitors)
{
	std::string names;
	for (const Monitor& monitor : monitors)
		names += (names.empty() ? "" : " ") + monitor.name;
	return names;
}

// The order of precedence is GDK_SCALE, Xft.dpi, the monitor's physical size, then the screen's
// density. A source that is missing or unusable gives way to the next, and with none left the
// density is 0 and unknown.
TEST(MonitorTest, TheDensityComesFromTheSessionBeforeTheHardware)
{
	using Density = Monitor::Density;
	struct Case {
		const char* name;
		int32 width, height, widthMm, heightMm;
		const char* gdkScale;
		float xftDpi, screenDpi;
		float dpi;
		Density density;
	};
	// By size, 1920 pixels over 508 mm are 1920 * 25.4 / 508 = 96 dpi. GDK_SCALE counts in steps
	// of 96, so "2" gives 192, while "2x", "0" and the empty text are passed over.
	const Case cases[] = {
		{"96 dpi by size", 1920, 1080, 508, 286, nullptr, 0, 0, 96, Density::size},
		{"192 dpi by size", 3840, 2160, 508, 286, nullptr, 0, 120, 192, Density::size},
		{"no size: the screen's", 1920, 1080, 0, 0, nullptr, 0, 120, 120, Density::screen},
		{"a width alone", 1920, 1080, 508, 0, nullptr, 0, 110, 110, Density::screen},
		{"nothing known", 1920, 1080, 0, 0, nullptr, 0, 0, 0, Density::unknown},
		{"Xft.dpi over the size", 1920, 1080, 508, 286, nullptr, 144, 0, 144, Density::xftDpi},
		{"GDK_SCALE over both", 1920, 1080, 508, 286, "2", 144, 0, 192, Density::gdkScale},
		{"GDK_SCALE not a number", 1920, 1080, 508, 286, "2x", 0, 0, 96, Density::size},
		{"GDK_SCALE of 0", 1920, 1080, 0, 0, "0", 120, 0, 120, Density::xftDpi},
		{"GDK_SCALE empty", 1920, 1080, 0, 0, "", 0, 0, 0, Density::unknown},
		{"not finite", 1920, 1080, 0, 0, nullptr, INFINITY, NAN, 0, Density::unknown},
		{"a one-pixel monitor of one millimetre", 1, 1, 1, 1, nullptr, 0, 0, 25.4f, Density::size},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Monitor monitor = MakeMonitor("m", 0, 0, c.width, c.height, c.widthMm, c.heightMm);
		SetDensity(&monitor, c.gdkScale, c.xftDpi, c.screenDpi);
		// The tolerance is for sizes in whole millimetres: 1080 pixels over 286 mm give 95.9, not
		// 96.
		EXPECT_NEAR(monitor.dpi, c.dpi, 0.5);
		EXPECT_EQ(monitor.density, c.density);
	}
}

TEST(MonitorTest, ARunCoversEachScreenAreaOnceLeftToRight)
{
	struct Case {
		const char* name;
		std::vector<Monitor> reported;
		std::string covered;
	};
	// All are laid on a screen of 3200 by 1200. "low" reaches down to row 2159 and still counts,
	// as part of it is on the screen; "off" starts at column 4000 and is dropped.
	const Case cases[] = {
		{"sorted by place",
			{MakeMonitor("b", 1920, 0, 1280, 1024), MakeMonitor("a", 0, 0, 1920, 1080)}, "a b"},
		{"stacked",
			{MakeMonitor("low", 0, 1080, 1920, 1080), MakeMonitor("high", 0, 0, 1920, 1080)},
			"high low"},
		{"a mirror inside another",
			{MakeMonitor("big", 0, 0, 1920, 1080), MakeMonitor("mirror", 0, 0, 800, 600)}, "big"},
		{"two at the same place: the first",
			{MakeMonitor("one", 0, 0, 800, 600), MakeMonitor("two", 0, 0, 800, 600)}, "one"},
		{"overlapping, neither inside",
			{MakeMonitor("a", 0, 0, 1000, 600), MakeMonitor("b", 800, 0, 1000, 600)}, "a b"},
		{"empty ones",
			{MakeMonitor("none", 0, 0, 0, 600), MakeMonitor("flat", 0, 0, 800, -1),
				MakeMonitor("ok", 0, 0, 1, 1)},
			"ok"},
		{"beyond the screen",
			{MakeMonitor("off", 4000, 0, 800, 600), MakeMonitor("on", 0, 0, 800, 600)}, "on"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(Names(DistinctMonitors(c.reported, 3200, 1200)), c.covered);
	}
}

TEST(MonitorTest, APartlyOffScreenMonitorIsClippedToTheScreen)
{
	// The monitor spans columns -100 to 1819 and rows 1000 to 2079; what the screen shares with it
	// is columns 0 to 1599 and rows 1000 to 1199.
	auto monitors = DistinctMonitors({MakeMonitor("m", -100, 1000, 1920, 1080)}, 1600, 1200);
	ASSERT_EQ(monitors.size(), 1u);
	EXPECT_EQ(monitors[0].Frame(), BRect(0, 1000, 1599, 1199));
}

// A suite name of its own for the test that needs a running application: GoogleTest does not let
// TEST and TEST_F share one suite.
class HeadlessMonitorTest : public HeadlessApp {};

// A window moves no further than it must to lie inside the work area, and one too large for it
// keeps its left or top edge in the area, where its title bar and close button are.
TEST(MonitorTest, AFrameIsKeptInsideTheWorkAreaMovedNoFurtherThanItMust)
{
	struct Case {
		const char* name;
		BRect frame;
		BRect kept;
	};
	const BRect area(0, 40, 1279, 719);  // a panel along the top
	// A kept frame keeps its size. "off the bottom" ends at 739, 20 past the area, so its top goes
	// from 200 to 180. "taller than the area" has 800 rows for 680, so its top goes to 40 and its
	// bottom hangs over at 839.
	const Case cases[] = {
		{"inside stays", BRect(100, 100, 619, 369), BRect(100, 100, 619, 369)},
		{"off the bottom", BRect(200, 200, 1239, 739), BRect(200, 180, 1239, 719)},
		{"under the panel", BRect(10, 0, 109, 99), BRect(10, 40, 109, 139)},
		{"off the right and the left", BRect(1200, 50, 1299, 149), BRect(1180, 50, 1279, 149)},
		{"left of the screen", BRect(-30, 50, 69, 149), BRect(0, 50, 99, 149)},
		{"wider than the area", BRect(-50, 50, 1349, 149), BRect(0, 50, 1399, 149)},
		{"taller than the area", BRect(0, 300, 99, 1099), BRect(0, 40, 99, 839)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(KeptInside(c.frame, area), c.kept);
	}
}

// The work area the window manager tells of, within the monitor; the monitor where it tells of
// none or of one elsewhere.
TEST(MonitorTest, TheWorkAreaLiesWithinTheMonitor)
{
	Monitor right;
	right.left = 1280;
	right.width = 1280;
	right.height = 720;
	EXPECT_EQ(right.WorkArea(), right.Frame()) << "none told";
	// Spans both monitors, so only the part from column 1280 on is this monitor's.
	right.workArea = BRect(0, 0, 2559, 679);  // above a panel across both monitors
	EXPECT_EQ(right.WorkArea(), BRect(1280, 0, 2559, 679));
	// Shares no pixel with this monitor, so it counts as if none had been told.
	right.workArea = BRect(0, 0, 1279, 719);  // of the other monitor only
	EXPECT_EQ(right.WorkArea(), right.Frame());
}

// Each change must bring the watcher exactly one message, whatever the number of monitors. The
// count is read only after WaitUntilIdle, as the watcher handles its messages on its own thread.
TEST_F(HeadlessMonitorTest, WatchersHearOfChangesAndReadTheNewMonitors)
{
	ASSERT_EQ(BScreen().Monitors().size(), 1u) << "the screen, until monitors are set";
	EXPECT_EQ(BScreen().Monitors()[0].Frame(), BRect(0, 0, 799, 599));

	auto* watcher = new MonitorWatcher;
	watcher->Run();
	BScreen().WatchMonitors(BMessenger(watcher));
	// Given right before left, to show that the screen lists them sorted by place.
	display->SetMonitors(
		{MakeMonitor("right", 400, 0, 400, 600), MakeMonitor("left", 0, 0, 400, 300)});
	display->WaitUntilIdle();
	EXPECT_EQ(watcher->changes, 1);
	EXPECT_EQ(Names(BScreen().Monitors()), "left right");

	display->SetMonitors({MakeMonitor("left", 0, 0, 400, 300)});
	display->WaitUntilIdle();
	EXPECT_EQ(watcher->changes, 2);
	EXPECT_EQ(Names(BScreen().Monitors()), "left");

	// A looper must be locked to quit, and Quit deletes it, so the pointer is not used again. The
	// changes that follow check that news for a watcher that is gone does no harm.
	watcher->Lock();
	watcher->Quit();
	display->SetMonitors({MakeMonitor("gone", 0, 0, 10, 10)});
	display->WaitUntilIdle();
	// Ends with no monitors set, the state that the first check of this test expects.
	display->SetMonitors({});
	display->WaitUntilIdle();
}

}  // namespace

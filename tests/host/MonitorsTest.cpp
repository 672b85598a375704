// bevelk on X servers of several monitors, set as RandR 1.5 monitors the way a desktop reports
// them, and of known densities.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "XScreen.h"

#include <Xvfb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>

namespace {

// A test calls StartX first and then Start, as bevelk needs the server with its monitors in place.
// The tests look at the result from outside: at the windows of the server, the pixels of its root
// window, and the output and exit status of the child.
class Monitors : public testing::Test {
protected:
	// A server of `width` x `height` at `dpi` (0: its own) with `monitors` as xrandr geometries
	// (1920/508x1080/286+0+0); the first takes the server's one output, so that output stops
	// counting as a monitor of its own.
	void StartX(int width, int height, const std::vector<std::string>& monitors = {}, int dpi = 0,
		const std::vector<std::string>& more = {})
	{
		// The screen goes before the server it was opened on. The old server is also destroyed
		// before the next is built; assigning the new one alone would build it while the old one
		// still ran.
		screen.reset();
		xvfb.reset();
		xvfb = std::make_unique<Xvfb>(width, height, dpi, more);
		if (!xvfb->Available())
			GTEST_SKIP() << "Xvfb is not installed";
		screen = std::make_unique<XScreen>();
		ASSERT_TRUE(screen->IsOpen());
		// Monitors are named by their index, so tests can later delete or replace M1 by name. The
		// second of a list runs "xrandr --setmonitor M1 <geometry> none", where "none" ties it to
		// no output.
		for (size_t i = 0; i < monitors.size(); i++)
			ASSERT_EQ(xvfb->Run("xrandr --setmonitor M" + std::to_string(i) + " " + monitors[i]
						  + (i == 0 ? " screen" : " none") + " >/dev/null"),
				0);
	}

	// With default settings, no daemon window and no GDK_SCALE unless `environment` sets it.
	std::unique_ptr<HostProcess> Start(const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment = {})
	{
		std::vector<std::string> all = {"XDG_CONFIG_HOME=" + settingsHome.Path(),
			"XSCREENSAVER_WINDOW", "GDK_SCALE"};
		// The child applies entries in order, so those of the test must come last: "GDK_SCALE"
		// first unsets the variable, and a later "GDK_SCALE=3" sets it again.
		all.insert(all.end(), environment.begin(), environment.end());
		return std::make_unique<HostProcess>(arguments, all);
	}

	struct Area {
		int x = 0, y = 0, width = 0, height = 0;
		bool operator==(const Area& other) const = default;
		bool Contains(int px, int py) const
		{
			// The right and bottom edges are exclusive: an area at 0 of width 1920 holds x 1919
			// but not 1920, so monitors side by side share no pixel.
			return px >= x && py >= y && px < x + width && py < y + height;
		}
	};

	// The saver windows where they lie, left to right.
	std::vector<std::pair<Area, Window>> SaverWindows()
	{
		std::vector<std::pair<Area, Window>> windows;
		// The search is by name, and the preferences window bears the same one, so it is found
		// here too while it is open.
		for (Window window : screen->WindowsNamed("BeVELK")) {
			Area area;
			screen->GetFrame(window, &area.x, &area.y, &area.width, &area.height);
			windows.emplace_back(area, window);
		}
		std::sort(windows.begin(), windows.end(),
			[](const auto& a, const auto& b) { return a.first.x < b.first.x; });
		return windows;
	}

	bool WaitForSaversAt(const std::vector<Area>& areas)
	{
		return XScreen::PollUntil([&] {
			std::vector<Area> found;
			for (const auto& [area, window] : SaverWindows())
				found.push_back(area);
			// The match is exact in count, position, size and order. One window too many fails it,
			// and callers must list their areas from left to right.
			return found == areas;
		});
	}

	// Lit pixels of the screen inside each area, and outside them all as the last count.
	std::vector<int> LitPerArea(const std::vector<Area>& areas)
	{
		std::vector<int> lit(areas.size() + 1, 0);
		int width = 0, height = 0;
		screen->GetSize(screen->Root(), &width, &height);
		std::vector<unsigned long> pixels = screen->Pixels(screen->Root());
		for (int y = 0; y < height && !pixels.empty(); y++) {
			for (int x = 0; x < width; x++) {
				if (pixels[size_t(y) * size_t(width) + size_t(x)] == 0)
					continue;
				// The first area that holds the pixel gets it. When none does, the index ends at
				// areas.size(), the extra last slot. With areas of 1920x1080 at 0 and 1280x1024 at
				// 1920, the pixel (2000, 1100) lies below the second one and counts as outside.
				size_t index = 0;
				while (index < areas.size() && !areas[index].Contains(x, y))
					index++;
				lit[index]++;
			}
		}
		return lit;
	}

	// Waits until every area shows fireworks; true when none showed outside them meanwhile.
	bool WaitForFireworksWithin(const std::vector<Area>& areas, std::string* why)
	{
		bool outside = false;
		const bool lit = XScreen::PollUntil([&] {
			std::vector<int> counts = LitPerArea(areas);
			// One sighting outside is kept through all later polls, so a stray pixel that has
			// vanished by the end still fails the wait.
			outside |= counts.back() > 0;
			// The last count is that of the outside, which must not be required to be lit.
			return std::all_of(counts.begin(), counts.end() - 1,
				[](int count) { return count > 0; });
		});
		// Counted afresh after the wait, so the message shows the final state even on a timeout,
		// and the outside is checked once more.
		std::vector<int> counts = LitPerArea(areas);
		*why = "lit pixels per monitor, then outside:";
		for (int count : counts)
			*why += " " + std::to_string(count);
		return lit && !outside && counts.back() == 0;
	}

	static std::string Hex(Window window)
	{
		char text[32];
		snprintf(text, sizeof(text), "0x%lx", window);
		return text;
	}

	// Members are destroyed in reverse order, so the screen goes before its server here as well.
	// The settings directory belongs to the fixture: what one bevelk of a test stores, the next
	// one reads, but other tests do not see it.
	std::unique_ptr<Xvfb> xvfb;
	std::unique_ptr<XScreen> screen;
	TemporaryDirectory settingsHome;
};

TEST_F(Monitors, TheListShowsEachMonitorWithItsDensityAndTheScaleAutoPicks)
{
	struct Case {
		const char* name;
		int width, height, dpi;
		std::vector<std::string> monitors;
		std::string resources;  // for xrdb
		std::vector<std::string> environment;
		std::string listed;
		std::vector<std::string> server = {};  // more arguments for the server
	};
	// The cases fix the order of sources: GDK_SCALE, then Xft.dpi, then the monitor's own size,
	// then the screen's. A width of 1920 pixels over 508 mm, which is 20 inches, gives 96 dpi;
	// 1280 over 169 mm gives 192. GDK_SCALE=3 is listed as 3 * 96 = 288 dpi. The scale is a whole
	// number: 144 dpi, 1.5 times 96, picks 2, while 100 dpi picks 1. The 640x480 mirror lies
	// within M0 and gets no row.
	const Case cases[] = {
		{"a server of 192 dpi", 1280, 1024, 192, {}, "", {},
			"#  NAME    GEOMETRY       DENSITY                      AUTO SCALE\n"
			"0  screen  1280x1024+0+0  192 dpi (the screen's size)  2\n"},
		{"a server of 96 dpi", 1280, 1024, 96, {}, "", {},
			"#  NAME    GEOMETRY       DENSITY                     AUTO SCALE\n"
			"0  screen  1280x1024+0+0  96 dpi (the screen's size)  1\n"},
		{"two monitors of their own densities", 3200, 1200, 0,
			{"1920/508x1080/286+0+0", "1280/169x1024/135+1920+0"}, "", {},
			"#  NAME  GEOMETRY          DENSITY             AUTO SCALE\n"
			"0  M0    1920x1080+0+0     96 dpi (its size)   1\n"
			"1  M1    1280x1024+1920+0  192 dpi (its size)  2\n"},
		{"Xft.dpi over the sizes", 3200, 1200, 0,
			{"1920/508x1080/286+0+0", "1280/169x1024/135+1920+0"}, "Xft.dpi: 144", {},
			"#  NAME  GEOMETRY          DENSITY            AUTO SCALE\n"
			"0  M0    1920x1080+0+0     144 dpi (Xft.dpi)  2\n"
			"1  M1    1280x1024+1920+0  144 dpi (Xft.dpi)  2\n"},
		{"GDK_SCALE over Xft.dpi", 1280, 1024, 0, {}, "Xft.dpi: 144", {"GDK_SCALE=3"},
			"#  NAME    GEOMETRY       DENSITY              AUTO SCALE\n"
			"0  screen  1280x1024+0+0  288 dpi (GDK_SCALE)  3\n"},
		{"no physical sizes, a monitor of one pixel and a mirror", 1280, 1024, 192,
			{"1279/0x1024/0+0+0", "1/0x1/0+1279+0", "640/0x480/0+0+0"}, "", {},
			"#  NAME  GEOMETRY       DENSITY                      AUTO SCALE\n"
			"0  M0    1279x1024+0+0  192 dpi (the screen's size)  2\n"
			"1  M1    1x1+1279+0     192 dpi (the screen's size)  2\n"},
		// This server puts every screen at the origin.
		{"no RandR: Xinerama's screens", 1280, 1024, 0, {}, "", {},
			"#  NAME        GEOMETRY       DENSITY                      AUTO SCALE\n"
			"0  xinerama-0  1280x1024+0+0  100 dpi (the screen's size)  1\n"
			"1  xinerama-1  1600x600+0+0   100 dpi (the screen's size)  1\n",
			{"-screen", "1", "1600x600x24", "-extension", "RANDR", "+xinerama"}},
		{"no RandR, no Xinerama: the screen", 1280, 1024, 0, {}, "", {},
			"#  NAME    GEOMETRY       DENSITY                      AUTO SCALE\n"
			"0  screen  1280x1024+0+0  100 dpi (the screen's size)  1\n",
			{"-extension", "RANDR"}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The child of the previous case ended with its turn of the loop, so none is running when
		// its server is replaced.
		StartX(c.width, c.height, c.monitors, c.dpi, c.server);
		// Resources are kept by the server, so they must be merged before bevelk starts, and the
		// fresh server of the next case begins without them.
		if (!c.resources.empty()) {
			ASSERT_EQ(xvfb->Run("echo '" + c.resources + "' | xrdb -merge"), 0);
		}
		auto bevelk = Start({"--list-monitors"}, c.environment);
		EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Output(), c.listed);
		// Xlib may warn of a missing extension itself.
		if (c.server.empty())
			EXPECT_EQ(bevelk->Errors(), "");
		else
			EXPECT_EQ(bevelk->Errors().find("bevelk"), std::string::npos) << bevelk->Errors();
	}
}

TEST_F(Monitors, AMonitorThatIsNotThereIsAUsageError)
{
	// Two monitors have the indexes 0 and 1, so 2 is the first that is out of range. Both a
	// full-screen run and one on the root window must refuse it with status 2.
	StartX(3200, 1200, {"1920/508x1080/286+0+0", "1280/339x1024/271+1920+0"});
	for (const char* mode : {"--monitor", "-root"}) {
		SCOPED_TRACE(mode);
		std::vector<std::string> arguments = {"--monitor", "2"};
		if (std::string(mode) == "-root")
			arguments.push_back("-root");
		auto bevelk = Start(arguments);
		EXPECT_EQ(bevelk->Wait(20), 2);
		EXPECT_EQ(bevelk->Errors(),
			"bevelk: there is no monitor 2: they are 0 to 1 (bevelk --list-monitors lists them)\n");
	}
}

TEST_F(Monitors, MonitorNRunsFullScreenOnThatMonitorOnly)
{
	StartX(3200, 1200, {"1920/508x1080/286+0+0", "1280/339x1024/271+1920+0"});
	auto bevelk = Start({"--monitor", "1"});
	// The size tells the monitors apart: a window on the first one would be 1920x1080 and would
	// not match.
	Window window = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	// The position starts at -1, which neither check below accepts, so values left unset cannot
	// pass for the monitor's origin.
	int x = -1, y = -1, width = 0, height = 0;
	screen->GetFrame(window, &x, &y, &width, &height);
	EXPECT_EQ(x, 1920);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(screen->WindowsNamed("BeVELK").size(), 1u);
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key a");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// The layouts have a strip below the monitors that none of them shows.
TEST_F(Monitors, FullScreenShowsASaverOnEachMonitorWithinItsBoundsAndAKeyEndsThemAll)
{
	struct Case {
		const char* name;
		int width, height;
		std::vector<std::string> monitors;
		std::vector<Area> areas;
		bool lit;  // each area shows fireworks soon
	};
	// The tallest monitor of each layout ends at row 1024 and the screens are 1200 and 1100 high,
	// so a saver that ignored its bounds would light the strip. A single pixel may stay dark for
	// long, so that case only checks that nothing shows outside.
	const Case cases[] = {
		{"three of different sizes", 3104, 1200,
			{"1024/271x768/203+0+0", "1280/339x1024/271+1024+0", "800/212x600/159+2304+0"},
			{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}, {2304, 0, 800, 600}}, true},
		{"one of a single pixel", 1281, 1100, {"1280/339x1024/271+0+0", "1/1x1/1+1280+0"},
			{{0, 0, 1280, 1024}, {1280, 0, 1, 1}}, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		StartX(c.width, c.height, c.monitors);
		auto bevelk = Start({});
		ASSERT_TRUE(WaitForSaversAt(c.areas)) << bevelk->Errors();
		std::string why;
		if (c.lit)
			EXPECT_TRUE(WaitForFireworksWithin(c.areas, &why)) << why;
		else
			EXPECT_EQ(LitPerArea(c.areas).back(), 0);

		// The windows are sorted by their left edge, so the key goes to the rightmost one, in the
		// second case the window of one pixel. It must end the savers on the other monitors too.
		XScreen::Xdotool("windowfocus --sync " + Hex(SaverWindows().back().second) + " key a");
		EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
		EXPECT_TRUE(SaverWindows().empty());
	}
}

TEST_F(Monitors, AMonitorThatGoesIsDroppedAndOneThatComesGetsASaver)
{
	StartX(3200, 1200, {"1920/508x1080/286+0+0", "1280/339x1024/271+1920+0"});
	// No fireworks but those of the command line, which savers made later must see too.
	ASSERT_EQ(Start({"config", "set", "numfireworks", "0"})->Wait(20), 0);
	// With 0 stored and 30 given here, lit pixels on the monitor that is added later prove that
	// its saver got the command line's value.
	auto bevelk = Start({"--numfireworks", "30"});
	ASSERT_TRUE(WaitForSaversAt({{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}})) << bevelk->Errors();

	ASSERT_EQ(xvfb->Run("xrandr --delmonitor M1"), 0);
	ASSERT_TRUE(WaitForSaversAt({{0, 0, 1920, 1080}})) << bevelk->Errors();
	Window left = SaverWindows()[0].second;
	// One lit picture could be left over from before the change. A second one that differs shows
	// that the remaining saver still draws.
	auto picture = screen->WaitForNewLitPicture(left);
	EXPECT_NE(screen->WaitForNewLitPicture(left, picture), picture) << "the other runs on";

	// M1 comes back with another size, so its window must take the new bounds of 800x600 and not
	// the earlier 1280x1024.
	ASSERT_EQ(xvfb->Run("xrandr --setmonitor M1 800/212x600/159+1920+0 none"), 0);
	ASSERT_TRUE(WaitForSaversAt({{0, 0, 1920, 1080}, {1920, 0, 800, 600}})) << bevelk->Errors();
	EXPECT_GT(XScreen::Lit(screen->WaitForNewLitPicture(SaverWindows()[1].second)), 0);

	bevelk->Signal(SIGTERM);
	// Wait gives 143 both for a child killed by SIGTERM and for one that exits with that status
	// itself, so this check does not tell the two apart.
	EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(Monitors, TheRootWindowHoldsASaverInEachMonitorsRectangle)
{
	// One monitor on a screen that then grows for a second, as when one is plugged in. (The
	// server refuses to shrink its output along with the screen, and says so, but the screen
	// shrinks.)
	StartX(3200, 1200, {"1920/508x1080/286+0+0"});
	xvfb->Run("xrandr --fb 1920x1080 2>/dev/null");
	// bevelk must start on the small screen, or the later growth would not be tested, so the test
	// waits until the root window has really shrunk.
	ASSERT_TRUE(XScreen::PollUntil([&] {
		int width = 0, height = 0;
		screen->GetSize(screen->Root(), &width, &height);
		return width == 1920 && height == 1080;
	}));
	auto bevelk = Start({"-root"});
	std::string why;
	ASSERT_TRUE(WaitForFireworksWithin({{0, 0, 1920, 1080}}, &why)) << why << bevelk->Errors();

	const std::vector<Area> both = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
	// The second monitor begins at x 1920, just beyond the shrunken screen, so the screen has to
	// grow along with adding it.
	ASSERT_EQ(xvfb->Run("xrandr --fb 3200x1200 --setmonitor M1 1280/339x1024/271+1920+0 none"), 0);
	ASSERT_TRUE(WaitForFireworksWithin(both, &why)) << why << bevelk->Errors();
	EXPECT_TRUE(SaverWindows().empty()) << "no windows of its own";

	// The saver of a monitor that goes leaves the root window's own background behind.
	ASSERT_EQ(xvfb->Run("xrandr --delmonitor M1"), 0);
	// Deleting the monitor leaves the screen 3200 wide, so its rectangle can still be read: index
	// 1 must turn dark while index 0 stays in use. Both are polled, as the running child reacts in
	// its own time.
	EXPECT_TRUE(XScreen::PollUntil([&] { return LitPerArea(both)[1] == 0; }));
	EXPECT_TRUE(XScreen::PollUntil([&] { return LitPerArea(both)[0] > 0; }));
	EXPECT_TRUE(bevelk->Running()) << bevelk->Errors();

	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// The preferences window is laid out for 96 dpi: on a denser monitor it is drawn larger.
TEST_F(Monitors, TheSettingsWindowTakesTheScaleAskedForStoredOrPickedOnItsMonitor)
{
	const std::vector<std::string> denseFirst = {"1280/169x1024/135+0+0",
		"1920/508x1080/286+1280+0"};
	const std::vector<std::string> denseSecond = {"1920/508x1080/286+0+0",
		"1280/169x1024/135+1920+0"};
	struct Case {
		const char* name;
		std::vector<std::string> monitors;
		const char* stored;  // the scale setting; nullptr: none, which is auto
		std::vector<std::string> arguments;
		int width, height;
	};
	// The window is 520x270 at scale 1, so 1040x540 means 2 and 1560x810 means 3. The first two
	// cases differ only in which monitor comes first, and the scale follows that one.
	const Case cases[] = {
		{"auto on a monitor of 192 dpi", denseFirst, nullptr, {}, 1040, 540},
		{"auto on one of 96 dpi beside a dense one", denseSecond, nullptr, {}, 520, 270},
		{"the stored scale", denseFirst, "1", {}, 520, 270},
		{"--scale over the stored one", denseSecond, "1", {"--scale", "3"}, 1560, 810},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		StartX(3200, 1200, c.monitors);
		if (c.stored != nullptr) {
			auto config = Start({"config", "set", "scale", c.stored});
			// The command must have ended before the window is started, so that the stored scale
			// is there to be read.
			ASSERT_EQ(config->Wait(20), 0) << config->Errors();
		}
		std::vector<std::string> arguments = {"settings"};
		arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
		auto bevelk = Start(arguments);
		EXPECT_NE(screen->WaitForLitWindow("BeVELK", c.width, c.height), 0u) << bevelk->Errors();
		bevelk->Signal(SIGTERM);
		EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
		// The settings directory outlives the case, so a stored scale would carry over into the
		// next. When nothing was stored, remove just returns false.
		std::filesystem::remove(settingsHome.Path() + "/BeVELK");
	}
}

TEST_F(Monitors, TheTestButtonRunsASaverOnEachMonitor)
{
	StartX(3200, 1200, {"1920/508x1080/286+0+0", "1280/339x1024/271+1920+0"});
	auto bevelk = Start({"settings"});
	// The first monitor has 96 dpi, so the window opens at scale 1. The click at (300, 227), the
	// middle of the button, relies on that, as the window's coordinates grow with the scale.
	Window settings = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(settings, 0u) << bevelk->Errors();
	// The Test button, at (260, 215, 340, 240) of the window.
	XScreen::Xdotool("windowfocus --sync " + Hex(settings) + " mousemove --window " + Hex(settings)
		+ " 300 227 click 1");
	const std::vector<Area> both = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
	ASSERT_TRUE(XScreen::PollUntil([&] {
		std::vector<Area> tests;
		for (const auto& [area, window] : SaverWindows()) {
			// The preferences window stays open during the test and is found under the same name,
			// so it is left out before the areas are compared.
			if (window != settings)
				tests.push_back(area);
		}
		return tests == both;
	})) << bevelk->Errors();

	XScreen::Xdotool("windowfocus --sync " + Hex(SaverWindows()[0].second) + " key a");
	// The one window left is the preferences window: the key ended both savers but not the
	// program, which SIGTERM then has to end.
	EXPECT_TRUE(XScreen::PollUntil([&] { return SaverWindows().size() == 1; }));
	EXPECT_TRUE(bevelk->Running()) << "back to the preferences window";
	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

}  // namespace

// bevelk on X servers of several monitors, set as RandR 1.5 monitors the way a desktop reports
// them, and of known densities.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "XScreen.h"

#include <Xvfb.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Monitors : public testing::Test {
protected:
	// A server of `width` x `height` at `dpi` (0: its own) with `monitors` as xrandr geometries
	// (1920/508x1080/286+0+0); the first takes the server's one output, so that output stops
	// counting as a monitor of its own.
	void StartX(int width, int height, const std::vector<std::string>& monitors = {}, int dpi = 0)
	{
		screen.reset();
		xvfb.reset();
		xvfb = std::make_unique<Xvfb>(width, height, dpi);
		if (!xvfb->Available())
			GTEST_SKIP() << "Xvfb is not installed";
		screen = std::make_unique<XScreen>();
		ASSERT_TRUE(screen->IsOpen());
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
		all.insert(all.end(), environment.begin(), environment.end());
		return std::make_unique<HostProcess>(arguments, all);
	}

	static std::string Hex(Window window)
	{
		char text[32];
		snprintf(text, sizeof(text), "0x%lx", window);
		return text;
	}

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
	};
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
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		StartX(c.width, c.height, c.monitors, c.dpi);
		if (!c.resources.empty())
			ASSERT_EQ(xvfb->Run("echo '" + c.resources + "' | xrdb -merge"), 0);
		auto bevelk = Start({"--list-monitors"}, c.environment);
		EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Output(), c.listed);
		EXPECT_EQ(bevelk->Errors(), "");
	}
}

TEST_F(Monitors, AMonitorThatIsNotThereIsAUsageError)
{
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
	Window window = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	int x = -1, y = -1, width = 0, height = 0;
	screen->GetFrame(window, &x, &y, &width, &height);
	EXPECT_EQ(x, 1920);
	EXPECT_EQ(y, 0);
	EXPECT_EQ(screen->WindowsNamed("BeVELK").size(), 1u);
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key a");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

}  // namespace

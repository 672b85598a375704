// The monitors of a real X server, set by a client as a desktop would (RandR 1.5), through the
// X backend.
#include <app/Messenger.h>
#include <interface/Screen.h>

#include <gtest/gtest.h>

#include "Monitors.h"
#include "XApp.h"

namespace {

class XMonitorsTest : public ::testing::Test {
protected:
	// Two monitors side by side on one 3200x1200 screen, the right one twice as dense, and a
	// strip below both that no monitor shows.
	static void SetUpTestSuite()
	{
		app = new XApp(3200, 1200);
		if (!app->xvfb.Available())
			return;
		if (app->xvfb.Run("xrandr --setmonitor LEFT 1920/508x1080/286+0+0 screen >/dev/null && "
						  "xrandr --setmonitor RIGHT 1280/169x1024/135+1920+0 none")
			!= 0) {
			error = "xrandr cannot set monitors";
			return;
		}
		error = app->Open(DisplayOptions{DisplayOptions::Kind::desktop});
	}
	static void TearDownTestSuite() { delete app; }

	void SetUp() override { ASSERT_TRUE(error.empty()) << error; }

	static XApp* app;
	static std::string error;
};

XApp* XMonitorsTest::app = nullptr;
std::string XMonitorsTest::error;

TEST_F(XMonitorsTest, TheMonitorsAreThoseTheServerReportsWithTheirDensities)
{
	std::vector<Monitor> monitors = BScreen().Monitors();
	ASSERT_EQ(monitors.size(), 2u);
	EXPECT_EQ(monitors[0].name, "LEFT");
	EXPECT_EQ(monitors[0].Frame(), BRect(0, 0, 1919, 1079));
	EXPECT_EQ(monitors[0].widthMm, 508);
	EXPECT_NEAR(monitors[0].dpi, 96, 0.5);
	EXPECT_EQ(monitors[0].density, Monitor::Density::size);
	EXPECT_EQ(monitors[1].name, "RIGHT");
	EXPECT_EQ(monitors[1].Frame(), BRect(1920, 0, 3199, 1023));
	EXPECT_NEAR(monitors[1].dpi, 192, 0.5);
}

TEST_F(XMonitorsTest, MonitorsThatGoComeAndChangeAreFollowed)
{
	auto* watcher = new MonitorWatcher;
	watcher->Run();
	BScreen().WatchMonitors(BMessenger(watcher));
	auto changesTo = [&](const std::string& command, size_t count, BRect last) {
		const int before = watcher->changes;
		EXPECT_EQ(app->xvfb.Run(command), 0) << command;
		EXPECT_TRUE(XApp::Eventually([&] { return watcher->changes > before; })) << command;
		std::vector<Monitor> monitors = BScreen().Monitors();
		ASSERT_EQ(monitors.size(), count) << command;
		EXPECT_EQ(monitors.back().Frame(), last) << command;
	};
	changesTo("xrandr --delmonitor RIGHT", 1, BRect(0, 0, 1919, 1079));
	changesTo("xrandr --setmonitor RIGHT 1280/169x1024/135+1920+0 none", 2,
		BRect(1920, 0, 3199, 1023));
	// A monitor cannot be set anew under its name, only deleted and set.
	changesTo("xrandr --delmonitor RIGHT --setmonitor RIGHT 640/85x480/64+1920+100 none", 2,
		BRect(1920, 100, 2559, 579));
	changesTo("xrandr --delmonitor RIGHT --setmonitor RIGHT 1280/169x1024/135+1920+0 none", 2,
		BRect(1920, 0, 3199, 1023));
	watcher->Lock();
	watcher->Quit();
}

}  // namespace

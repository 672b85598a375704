// bevelk on a real X server (a private Xvfb) through its X backend, driven as a user or a
// screen-saver daemon would drive it.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "Unwritable.h"
#include "XScreen.h"

#include <Xvfb.h>

#include <WindowManager.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

class OnX : public testing::Test {
protected:
	void SetUp() override
	{
		if (!xvfb.Available())
			GTEST_SKIP() << "Xvfb is not installed";
		screen = std::make_unique<XScreen>();
		ASSERT_TRUE(screen->IsOpen());
	}

	// With default settings, and no daemon window unless `daemonWindow` is given.
	std::unique_ptr<HostProcess> Start(const std::vector<std::string>& arguments,
		const std::string& daemonWindow = "")
	{
		return std::make_unique<HostProcess>(arguments,
			std::vector<std::string>{"XDG_CONFIG_HOME=" + settingsHome.Path(),
				daemonWindow.empty() ? "XSCREENSAVER_WINDOW"
									 : "XSCREENSAVER_WINDOW=" + daemonWindow});
	}

	static std::string Hex(Window window)
	{
		char text[32];
		snprintf(text, sizeof(text), "0x%lx", window);
		return text;
	}

	Xvfb xvfb{1280, 1024};
	std::unique_ptr<XScreen> screen;
	TemporaryDirectory settingsHome;
};

TEST_F(OnX, AWindowShowsFireworksAndKeepsRunningWhenResized)
{
	auto bevelk = Start({"--window=640x480"});
	Window window = screen->WaitForLitWindow("BeVELK", 640, 480);
	ASSERT_NE(window, 0u) << bevelk->Errors();

	screen->Resize(window, 800, 600);
	auto later = screen->WaitForNewLitPicture(window);
	EXPECT_EQ(later.size(), 800u * 600u);
	EXPECT_NE(screen->WaitForNewLitPicture(window, later), later) << "still animating";
	EXPECT_TRUE(bevelk->Running()) << bevelk->Errors();

	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key Escape");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnX, FpsShowsTheFrameRateOverTheSaversPicture)
{
	// No fireworks: whatever is lit is the frame rate's box.
	auto bevelk = Start({"-window=320x200", "-fps", "--numfireworks", "0"});
	Window window = screen->WaitForLitWindow("BeVELK", 320, 200);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	std::vector<unsigned long> pixels = screen->Pixels(window);
	ASSERT_EQ(pixels.size(), 320u * 200u);
	EXPECT_NE(std::find(pixels.begin(), pixels.end(), 0x181818ul), pixels.end());
	for (size_t i = 0; i < pixels.size(); i++) {
		if (pixels[i] != 0) {
			EXPECT_TRUE(i % 320 < 120 && i / 320 < 40) << "lit at " << i % 320 << "," << i / 320;
		}
	}
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key Escape");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
}

// A run takes the settings it is given though the settings folder is read-only, and leaves the
// folder as it was and nothing in TMPDIR, even when it is killed.
TEST_F(OnX, ARunGivenSettingsWritesNothingEvenWhenKilled)
{
	// Stored, no firework flies: whatever is lit comes from the command line.
	ASSERT_EQ(Start({"config", "set", "numfireworks", "0"})->Wait(20), 0);
	Unwritable readOnly(settingsHome.Path());
	if (!readOnly.Applied())
		GTEST_SKIP() << "cannot take write access to a directory away here";
	const std::string before = settingsHome.State();
	TemporaryDirectory temporary;
	HostProcess bevelk({"--window=320x200", "--numfireworks", "20"},
		{"XDG_CONFIG_HOME=" + settingsHome.Path(), "TMPDIR=" + temporary.Path(),
			"XSCREENSAVER_WINDOW"});
	ASSERT_NE(screen->WaitForLitWindow("BeVELK", 320, 200), 0u) << bevelk.Errors();
	bevelk.Signal(SIGKILL);
	bevelk.Wait(20);
	EXPECT_EQ(settingsHome.State(), before);
	EXPECT_TRUE(std::filesystem::is_empty(temporary.Path()));
}

TEST_F(OnX, ADisplayNamedOnTheCommandLineIsTheOneUsed)
{
	HostProcess bevelk({"--window=300x200", "-display", xvfb.Display()},
		{"DISPLAY", "WAYLAND_DISPLAY", "XSCREENSAVER_WINDOW",
			"XDG_CONFIG_HOME=" + settingsHome.Path()});
	Window window = screen->WaitForLitWindow("BeVELK", 300, 200);
	ASSERT_NE(window, 0u) << bevelk.Errors();
	bevelk.Signal(SIGTERM);
	EXPECT_EQ(bevelk.Wait(20), 128 + SIGTERM) << bevelk.Errors();
}

TEST_F(OnX, EachModeOpensItsWindowAndEndsOnItsInput)
{
	struct Case {
		std::vector<std::string> arguments;
		int width;
		int height;
		std::string input;  // xdotool commands, after focusing the window
	};
	const Case cases[] = {
		{{"--window=320x200"}, 320, 200, "key q"},
		{{"--window"}, 800, 600, "key Escape"},
		{{"--preview"}, 320, 240, "key q"},
		{{"-preview"}, 320, 240, "key shift+q"},
		{{}, 1280, 1024, "key a"},
		// A modifier alone, as people tap Shift to wake a screen.
		{{}, 1280, 1024, "key shift"},
		{{}, 1280, 1024, "key ctrl"},
		{{}, 1280, 1024, "key alt"},
		{{}, 1280, 1024, "key super"},
		{{}, 1280, 1024, "click 1"},
		{{}, 1280, 1024, "mousemove_relative 40 40"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.arguments.empty() ? "full screen: " + c.input : c.arguments[0]);
		XScreen::Xdotool("mousemove 300 300");
		auto bevelk = Start(c.arguments);
		Window window = screen->WaitForLitWindow("BeVELK", c.width, c.height);
		ASSERT_NE(window, 0u) << bevelk->Errors();
		XScreen::Xdotool("windowfocus --sync " + Hex(window) + " " + c.input);
		EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
	}
}

// At a pixel scale of 2 the saver draws on a view of half the monitor's size, and each of its
// pixels shows as an exact block of 2 x 2 from the monitor's corner; input still ends the run.
TEST_F(OnX, FullScreenAtScaleTwoShowsEachPixelAsAnExactBlock)
{
	auto bevelk = Start({"--scale", "2", "--numfireworks", "60"});
	Window window = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	std::vector<unsigned long> picture;
	for (int shot = 0; shot < 3; shot++) {
		picture = screen->WaitForNewLitPicture(window, picture);
		ASSERT_EQ(picture.size(), size_t(1280 * 1024));
		ASSERT_GT(XScreen::Lit(picture), 0);
		int broken = 0;
		for (size_t y = 0; y < 1024; y += 2)
			for (size_t x = 0; x < 1280; x += 2) {
				const unsigned long corner = picture[y * 1280 + x];
				broken += picture[y * 1280 + x + 1] != corner
					|| picture[(y + 1) * 1280 + x] != corner
					|| picture[(y + 1) * 1280 + x + 1] != corner;
			}
		EXPECT_EQ(broken, 0) << "blocks that are not of one colour";
	}
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key a");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
}

// Whether the process blocks SIGTERM yet, as /proc tells; false once it is gone.
bool BlocksTerm(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("SigBlk:", 0) == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
	}
	return false;
}

// From the moment bevelk has blocked the signals (before any library's constructor runs, right
// after the loader) a SIGTERM at any moment, however early in the start, ends the command with
// the signal, once a render or a run has ended in order.
TEST_F(OnX, ASignalAtAnyMomentOfTheStartEndsTheCommandInOrder)
{
#if defined(__SANITIZE_THREAD__)
	// ThreadSanitizer starts a thread of its own before any code of the command runs, and the
	// kernel may hand the signal to it.
	GTEST_SKIP() << "the thread sanitizer's own thread takes signals";
#endif
	const std::vector<std::string> cases[] = {
		{"render", "--size", "64x48", "--frames", "100000", "-o", settingsHome.File("a.png")},
		{"--window=320x200"},
	};
	for (const auto& arguments : cases) {
		SCOPED_TRACE(arguments[0]);
		for (int run = 0; run < 40; run++) {
			auto bevelk = Start(arguments);
			// Looked at closely: a signal this early is what the test is about.
			const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
			while (!BlocksTerm(bevelk->Pid()) && std::chrono::steady_clock::now() < limit)
				std::this_thread::sleep_for(std::chrono::microseconds(100));
			ASSERT_TRUE(BlocksTerm(bevelk->Pid())) << bevelk->Errors();
			// Spread over the start: the display, the module and the saver.
			std::this_thread::sleep_for(std::chrono::microseconds(run * 500));
			bevelk->Signal(SIGTERM);
			ASSERT_EQ(bevelk->Wait(30), 128 + SIGTERM) << "after " << run * 500 << " us\n"
													   << bevelk->Errors();
		}
	}
}

// A locker's SIGUSR1 (its authentication dialog went) starts the fireworks over: the run goes on
// drawing, and still ends on its input.
TEST_F(OnX, SigUsr1StartsTheFireworksOverAndTheRunGoesOn)
{
	auto bevelk = Start({});
	Window window = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	std::vector<unsigned long> picture = screen->WaitForNewLitPicture(window);
	for (int reset = 0; reset < 3; reset++) {
		bevelk->Signal(SIGUSR1);
		picture = screen->WaitForNewLitPicture(window, picture);
		ASSERT_GT(XScreen::Lit(picture), 0);
		ASSERT_TRUE(bevelk->Running()) << bevelk->Errors();
	}
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " key a");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// A server that answers nothing (stopped) holds up every request to it: a signal still ends
// each mode within a grace period, by that signal.
TEST_F(OnX, ASignalEndsEveryModeWhileTheServerIsFrozen)
{
	struct Case {
		const char* name;
		std::vector<std::string> arguments;
		bool daemonWindow;  // given one to draw into
	};
	const Case cases[] = {
		{"a window", {"--window=320x200"}, false},
		{"full screen", {}, false},
		{"-window-id", {"-window-id"}, true},
		{"-root", {"-root"}, false},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::vector<std::string> arguments = c.arguments;
		Window shown = c.daemonWindow ? screen->CreateWindow(320, 240) : screen->Root();
		if (c.daemonWindow)
			arguments.push_back(Hex(shown));
		auto bevelk = Start(arguments);
		if (!c.daemonWindow && c.name != std::string("-root"))
			shown = screen->WaitForLitWindow("BeVELK");
		ASSERT_GT(XScreen::Lit(screen->WaitForNewLitPicture(shown)), 0) << bevelk->Errors();

		kill(xvfb.Pid(), SIGSTOP);
		const auto signalled = std::chrono::steady_clock::now();
		bevelk->Signal(SIGTERM);
		const int status = bevelk->Wait(10);
		const auto took = std::chrono::steady_clock::now() - signalled;
		kill(xvfb.Pid(), SIGCONT);
		EXPECT_EQ(status, 128 + SIGTERM) << bevelk->Errors();
		EXPECT_LT(took, std::chrono::seconds(2));
		if (c.daemonWindow)
			screen->Destroy(shown);
	}
}

// Under a window manager, which places a new window before it makes it full screen: a hand
// resting on the mouse does not end the run, a clear movement does.
TEST_F(OnX, UnderAWindowManagerFullScreenEndsOnAClearMovementOnly)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Available()) << "openbox did not start";
	XScreen::Xdotool("mousemove 500 400");
	auto bevelk = Start({});
	Window window = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(window, 0u) << bevelk->Errors();
	std::vector<unsigned long> picture;
	for (const char* jitter : {"1 0", "0 1", "-- -1 -1", "2 0"}) {
		XScreen::Xdotool(std::string("mousemove_relative ") + jitter);
		// Frames drawn after it: the run goes on.
		picture = screen->WaitForNewLitPicture(window, picture);
		ASSERT_TRUE(bevelk->Running()) << "ended on a jitter of " << jitter;
	}
	XScreen::Xdotool("mousemove_relative 40 40");
	EXPECT_EQ(bevelk->Wait(20), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnX, ADaemonsWindowIsDrawnIntoFollowedAndLeftOnASignal)
{
	struct Case {
		const char* name;
		bool byArgument;  // else through XSCREENSAVER_WINDOW
		std::vector<std::string> arguments;
		int signal;
	};
	const Case cases[] = {
		{"-window-id", true, {"-window-id"}, SIGTERM},
		{"-root with XSCREENSAVER_WINDOW", false, {"-root"}, SIGINT},
		{"XSCREENSAVER_WINDOW alone", false, {}, SIGTERM},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Window daemon = screen->CreateWindow(400, 300);
		std::vector<std::string> arguments = c.arguments;
		if (c.byArgument)
			arguments.push_back(Hex(daemon));
		auto bevelk = Start(arguments, c.byArgument ? "" : std::to_string(daemon));
		auto picture = screen->WaitForNewLitPicture(daemon);
		ASSERT_GT(XScreen::Lit(picture), 0) << bevelk->Errors();

		screen->Resize(daemon, 500, 350);
		auto later = screen->WaitForNewLitPicture(daemon, picture);
		EXPECT_EQ(later.size(), 500u * 350u);
		EXPECT_TRUE(bevelk->Running()) << bevelk->Errors();

		bevelk->Signal(c.signal);
		EXPECT_EQ(bevelk->Wait(20), 128 + c.signal) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
	}
}

// What a daemon does with its window: grows it, then destroys or unmaps it.
TEST_F(OnX, ADaemonsWindowIsFollowedAsItGrowsAndItsEndEndsTheRunQuietly)
{
	const std::pair<const char*, void (XScreen::*)(Window)> cases[] = {
		{"destroyed", &XScreen::Destroy},
		{"unmapped", &XScreen::Unmap},
	};
	for (const auto& [name, end] : cases) {
		SCOPED_TRACE(name);
		Window daemon = screen->CreateWindow(160, 120);
		auto bevelk = Start({"--window-id=" + Hex(daemon), "--numfireworks", "30"});
		ASSERT_GT(XScreen::Lit(screen->WaitForNewLitPicture(daemon)), 0) << bevelk->Errors();

		// Fireworks laid out for the old size rise inside it: a stray spark may fly far, but the
		// right side of the new size stays all but dark.
		screen->Resize(daemon, 800, 600);
		EXPECT_TRUE(screen->WaitForLitOutside(daemon, 480, 600, 250));

		(screen.get()->*end)(daemon);
		EXPECT_EQ(bevelk->Wait(20), 0);
		EXPECT_EQ(bevelk->Errors(), "");
		screen->Destroy(daemon);
	}
}

// The resident memory of a process, in kB; 0 once it is gone.
long ResidentKb(pid_t pid)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	for (std::string line; std::getline(status, line);) {
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	}
	return 0;
}

// A daemon's window resized as fast as the server takes it, through sizes small and large: only
// the latest size counts, so memory stays near where it was, the run follows the last size, and a
// signal ends it at once.
TEST_F(OnX, ADaemonsWindowResizedWithoutPauseCostsNoMemoryAndHoldsUpNoSignal)
{
	Window daemon = screen->CreateWindow(640, 480);
	auto bevelk = Start({"-window-id", Hex(daemon)});
	std::vector<unsigned long> picture = screen->WaitForNewLitPicture(daemon);
	ASSERT_GT(XScreen::Lit(picture), 0) << bevelk->Errors();
	const long before = ResidentKb(bevelk->Pid());
	// Not a wait: how long the storm blows is what is tested.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
	for (int step = 0; std::chrono::steady_clock::now() < end; step++)
		screen->Resize(daemon, step % 2 == 0 ? 4000 : 320 + step % 64, step % 2 == 0 ? 3000 : 240);
	screen->Resize(daemon, 640, 480);
	picture = screen->WaitForNewLitPicture(daemon, picture);
	EXPECT_EQ(picture.size(), 640u * 480u);
#if !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
	// The sanitizers keep what was freed: the thread sanitizer the shadow of all memory ever
	// touched, the address sanitizer the freed blocks in quarantine.
	EXPECT_LT(ResidentKb(bevelk->Pid()), 2 * before);
#endif

	bevelk->Signal(SIGTERM);
	const auto signalled = std::chrono::steady_clock::now();
	EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(2));
	screen->Destroy(daemon);
}

// Whenever the window goes, before or after bevelk took it, the run ends and no X error shows.
TEST_F(OnX, ADaemonsWindowDestroyedAtAnyMomentEndsTheRun)
{
	for (int milliseconds : {0, 2, 5, 10, 20, 50, 100, 200}) {
		SCOPED_TRACE(std::to_string(milliseconds) + " ms");
		Window daemon = screen->CreateWindow(200, 150);
		auto bevelk = Start({"-window-id", Hex(daemon)});
		// Not a wait for something: the moment of the destruction is what varies.
		std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
		screen->Destroy(daemon);
		const int status = bevelk->Wait(20);
		const std::string errors = bevelk->Errors();
		if (status == 1)
			EXPECT_NE(errors.find("no X window"), std::string::npos)
				<< "gone before it was looked at: " << errors;
		else
			EXPECT_EQ(status, 0) << errors;
		for (const char* text : {"X Error", "BadDrawable", "BadWindow", "XIO"})
			EXPECT_EQ(errors.find(text), std::string::npos) << errors;
	}
}

TEST_F(OnX, WhatCannotRunIsReportedAndEndsTheCommand)
{
	auto module = [](const char* fault) {
		return std::string(TEST_MODULE_DIR) + "/test-module-" + fault + ".so";
	};
	const std::pair<std::vector<std::string>, const char*> cases[] = {
		{{"-window-id", "0x7ffffff"}, "no X window"},
		{{"--window", "--module", module("start-fails")}, "could not start"},
		{{"settings", "--module", module("init-fails")}, "failed to initialise"},
	};
	for (const auto& [arguments, reason] : cases) {
		SCOPED_TRACE(arguments[0]);
		auto bevelk = Start(arguments);
		EXPECT_EQ(bevelk->Wait(20), 1);
		EXPECT_NE(bevelk->Errors().find(reason), std::string::npos) << bevelk->Errors();
	}
}

TEST_F(OnX, TheSettingsWindowPreviewsAndTestsTheSaver)
{
	auto bevelk = Start({"settings"});
	Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << bevelk->Errors();

	// The Test button, at (260, 215, 340, 240) of the window.
	XScreen::Xdotool("windowfocus --sync " + Hex(window) + " mousemove --window " + Hex(window)
		+ " 300 227 click 1");
	Window test = screen->WaitForLitWindow("BeVELK", 1280, 1024);
	ASSERT_NE(test, 0u) << bevelk->Errors();
	XScreen::Xdotool("windowfocus --sync " + Hex(test) + " key a");
	EXPECT_TRUE(screen->WaitUntilGone(test));
	EXPECT_TRUE(bevelk->Running()) << "back to the preferences window";

	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(20), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// On a 1280x720 screen under a window manager, the settings window at scale 2 (1040x540, asked
// for at 100, 100 of its logical pixels) lies wholly inside the screen, and above a panel that
// keeps the bottom of it, and nearest to where it asked to be.
TEST(OnASmallScreen, TheSettingsWindowAtScaleTwoLiesInsideTheWorkArea)
{
	struct Case {
		const char* name;
		int panel;  // the height the panel keeps, 0: none
	};
	for (const Case& c : {Case{"the whole screen", 0}, Case{"above a panel", 100}}) {
		SCOPED_TRACE(c.name);
		Xvfb xvfb(1280, 720);
		if (!xvfb.Available())
			GTEST_SKIP() << "Xvfb is not installed";
		XScreen screen;
		ASSERT_TRUE(screen.IsOpen());
		// The panel is there before the window manager, which takes it in as it starts.
		if (c.panel > 0)
			screen.CreatePanel(1280, c.panel);
		WindowManager manager;
		ASSERT_TRUE(manager.Available()) << "openbox did not start";
		if (c.panel > 0) {
			std::vector<long> area;
			ASSERT_TRUE(XScreen::PollUntil([&] {
				area = screen.WorkArea();
				return area == std::vector<long>{0, 0, 1280, 720 - c.panel};
			})) << "the work area is "
				<< testing::PrintToString(area);
		}
		TemporaryDirectory settingsHome;
		HostProcess bevelk({"settings", "--scale", "2"},
			{"XDG_CONFIG_HOME=" + settingsHome.Path()});
		const Window window = screen.WaitForLitWindow("BeVELK", 1040, 540);
		ASSERT_NE(window, 0u) << bevelk.Errors();
		// Where it stays once the window manager has placed it and it has moved inside: at the
		// bottom, where the frame's border below it may be kept on the screen too.
		const int bottom = 720 - c.panel;
		int x = 0, y = 0, width = 0, height = 0;
		EXPECT_TRUE(XScreen::PollUntil([&] {
			screen.GetFrame(window, &x, &y, &width, &height);
			return y + height <= bottom && y + height >= bottom - 1;
		})) << "at "
			<< x << "," << y << " " << width << "x" << height;
		EXPECT_GE(x, 0);
		EXPECT_LE(x + width, 1280);
		EXPECT_GE(y, 0);
		// Left where it asked to be, across.
		EXPECT_LE(x, 200 + 8);
		bevelk.Signal(SIGTERM);
		EXPECT_EQ(bevelk.Wait(20), 128 + SIGTERM) << bevelk.Errors();
	}
}

}  // namespace

// bevelk on a real Wayland compositor (a private headless sway) through its own Wayland backend,
// driven through the compositor as a user would drive it.
#include "HostProcess.h"
#include "TemporaryDirectory.h"

#include <Sway.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <thread>

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class OnWayland : public testing::Test {
protected:
	void SetUp() override
	{
		if (!sway.Available())
			GTEST_SKIP() << sway.Problem();
	}

	std::unique_ptr<HostProcess> Start(const std::vector<std::string>& arguments)
	{
		return std::make_unique<HostProcess>(arguments,
			std::vector<std::string>{"XDG_CONFIG_HOME=" + settingsHome.Path(),
				"XSCREENSAVER_WINDOW"});
	}

	// The newest window of bevelk that is `wanted` and shows lit pixels, once there is one.
	std::optional<Sway::Window> WaitForLitWindow(
		const std::function<bool(const Sway::Window&)>& wanted)
	{
		std::optional<Sway::Window> found;
		Sway::WaitFor([&] {
			for (const Sway::Window& window : sway.Windows("bevelk")) {
				if (wanted(window) && sway.Screenshot(&window).Lit() > 0)
					found = window;
			}
			return found.has_value();
		});
		return found;
	}

	// Waits until what the area shows differs from `before`.
	Sway::Picture WaitForNewPicture(const Sway::Window& area, const Sway::Picture& before)
	{
		Sway::Picture picture;
		Sway::WaitFor([&] {
			picture = sway.Screenshot(&area);
			return picture.width > 0 && picture.pixels != before.pixels;
		});
		return picture;
	}

	// The area shows new pictures for that long, and bevelk runs after it.
	bool KeepsDrawing(const Sway::Window& area, HostProcess& bevelk, int seconds)
	{
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		Sway::Picture picture = sway.Screenshot(&area);
		while (std::chrono::steady_clock::now() < end) {
			picture = WaitForNewPicture(area, picture);
			if (picture.Lit() == 0 || !bevelk.Running())
				return false;
		}
		return bevelk.Running();
	}

	bool Gone(const std::function<bool(const Sway::Window&)>& wanted)
	{
		return Sway::WaitFor([&] {
			for (const Sway::Window& window : sway.Windows("bevelk")) {
				if (wanted(window))
					return false;
			}
			return true;
		});
	}

	static bool FullScreen(const Sway::Window& window)
	{
		return window.fullScreen && window.width == kScreenWidth && window.height == kScreenHeight;
	}

	// Once sway has framed it: until then its content lies where the title bar goes.
	static bool SettingsWindow(const Sway::Window& window)
	{
		return window.width == 520 && window.height == 270 && window.border == "normal";
	}

	Sway sway{kScreenWidth, kScreenHeight};
	TemporaryDirectory settingsHome;
};

TEST_F(OnWayland, FullScreenFillsTheOutputWithFireworksAndEndsOnInput)
{
	struct Case {
		const char* name;
		std::function<bool(Sway&)> input;
	};
	const Case cases[] = {
		{"a key", [](Sway& sway) { return sway.PressKeys({"a"}); }},
		{"Shift alone", [](Sway& sway) { return sway.PressKeys({"Shift_L"}); }},
		{"a click", [](Sway& sway) { return sway.PressButton() && sway.ReleaseButton(); }},
		{"a clear movement", [](Sway& sway) { return sway.MovePointer(340, 340); }},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(sway.MovePointer(300, 300));
		auto bevelk = Start({});
		auto window = WaitForLitWindow(FullScreen);
		ASSERT_TRUE(window) << bevelk->Errors();
		EXPECT_EQ(window->title, "BeVELK");
		const Sway::Picture first = sway.Screenshot(&*window);
		EXPECT_GT(WaitForNewPicture(*window, first).Lit(), 0) << "still animating";

		EXPECT_TRUE(c.input(sway));
		EXPECT_EQ(bevelk->Wait(30), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
		EXPECT_TRUE(Gone(FullScreen));
	}
}

TEST_F(OnWayland, EachOutputHasASaverOfItsOwnFullScreen)
{
	ASSERT_TRUE(sway.AddOutput(640, 480));
	HostProcess list({"--list-monitors"});
	EXPECT_EQ(list.Wait(), 0) << list.Errors();
	EXPECT_NE(list.Output().find("HEADLESS-1  1280x1024+0+0"), std::string::npos) << list.Output();
	EXPECT_NE(list.Output().find("HEADLESS-2  640x480+1280+0"), std::string::npos) << list.Output();

	auto bevelk = Start({});
	auto onSecond = [](const Sway::Window& window) {
		return window.fullScreen && window.x == kScreenWidth && window.width == 640
			&& window.height == 480;
	};
	EXPECT_TRUE(WaitForLitWindow(FullScreen)) << bevelk->Errors();
	EXPECT_TRUE(WaitForLitWindow(onSecond)) << bevelk->Errors();
	EXPECT_TRUE(sway.PressKeys({"a"}));
	EXPECT_EQ(bevelk->Wait(30), 0) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnWayland, WindowedModesAreToplevelsThatEndOnTheirKeys)
{
	const std::pair<std::vector<std::string>, const char*> cases[] = {
		{{"--window=640x480"}, "q"},
		{{"--preview"}, "Escape"},
	};
	for (const auto& [arguments, key] : cases) {
		SCOPED_TRACE(arguments[0]);
		auto bevelk = Start(arguments);
		auto window = WaitForLitWindow([](const Sway::Window& window) {
			return !window.fullScreen && window.title == "BeVELK";
		});
		ASSERT_TRUE(window) << bevelk->Errors();
		EXPECT_TRUE(sway.PressKeys({key}));
		EXPECT_EQ(bevelk->Wait(30), 0) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
	}
}

TEST_F(OnWayland, SettingsPlacesItsMenuUnderTheFieldAndTestsTheSaver)
{
	auto bevelk = Start({"settings"});
	auto window = WaitForLitWindow(SettingsWindow);
	ASSERT_TRUE(window) << bevelk->Errors();
	EXPECT_EQ(sway.Screenshot(&*window).At(5, 5), 0xd8d8d8u) << "the panel's grey";

	// The Color Mode menu opens below its field, past the bottom of the window: a popup placed
	// on its parent, not a window of its own.
	const Sway::Window belowWindow{"", window->x + 180, window->y + 272, 45, 18, false, ""};
	auto menuShown = [this, &belowWindow] {
		const Sway::Picture picture = sway.Screenshot(&belowWindow);
		return picture.width > 0 && picture.Brighter(0xc0) == picture.width * picture.height;
	};
	EXPECT_EQ(sway.Screenshot(&belowWindow).Lit(), 0);
	// With the default settings the colour buttons are off: the field is the fifth stop.
	ASSERT_TRUE(sway.PressKeys({"Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
	EXPECT_TRUE(Sway::WaitFor(menuShown)) << bevelk->Errors();
	EXPECT_EQ(sway.Windows("bevelk").size(), 1u) << "a menu is no toplevel";
	ASSERT_TRUE(sway.PressKeys({"Escape"}));
	EXPECT_TRUE(Sway::WaitFor([&] { return sway.Screenshot(&belowWindow).Lit() == 0; }));

	// A press on the field, a drag onto the second row of its menu and a release there choose
	// that row: the release comes to the field, in coordinates the menu shares.
	ASSERT_TRUE(sway.MovePointer(window->x + 150, window->y + 202));
	ASSERT_TRUE(sway.PressButton());
	EXPECT_TRUE(Sway::WaitFor(menuShown)) << bevelk->Errors();
	ASSERT_TRUE(sway.MovePointer(window->x + 150, window->y + 244));
	ASSERT_TRUE(sway.ReleaseButton());
	EXPECT_TRUE(Sway::WaitFor([&] { return sway.Screenshot(&belowWindow).Lit() == 0; }));
	EXPECT_TRUE(Sway::WaitFor([&] {
		HostProcess config({"config"}, {"XDG_CONFIG_HOME=" + settingsHome.Path()});
		return config.Wait() == 0 && config.Output().find("color_mode    1 ") != std::string::npos;
	})) << "Group Color stored";

	// The Test button, at (260, 215, 340, 240) of the window.
	ASSERT_TRUE(sway.Click(window->x + 300, window->y + 227));
	auto test = WaitForLitWindow(FullScreen);
	ASSERT_TRUE(test) << bevelk->Errors();
	ASSERT_TRUE(sway.PressKeys({"a"}));
	EXPECT_TRUE(Gone(FullScreen));
	EXPECT_TRUE(bevelk->Running()) << "back to the preferences window";

	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// Windows with a title have the compositor's title bar, and a dialog's close backs out of it as its
// Cancel does.
TEST_F(OnWayland, SettingsAndItsDialogsHaveTitleBarsAndADialogsCloseCancels)
{
	auto bevelk = Start({"settings"});
	auto window = WaitForLitWindow(SettingsWindow);
	ASSERT_TRUE(window) << bevelk->Errors();
	EXPECT_EQ(window->border, "normal");

	// The Misc. Options button, at (70, 215, 160, 240) of the window.
	ASSERT_TRUE(sway.Click(window->x + 115, window->y + 227));
	// The dialog is taken for drawn once its panel's grey covers most of it: before, the
	// preview's black shows through.
	std::optional<Sway::Window> options;
	EXPECT_TRUE(Sway::WaitFor([&] {
		for (const Sway::Window& window : sway.Windows("bevelk")) {
			const Sway::Picture picture = sway.Screenshot(&window);
			if (window.title == "Misc. Options" && window.border == "normal"
				&& picture.Brighter(0xc0) > picture.width * picture.height * 4 / 5)
				options = window;
		}
		return options.has_value();
	}));
	ASSERT_TRUE(options) << bevelk->Errors();
	EXPECT_EQ(options->border, "normal");
	EXPECT_EQ(options->width, 231);
	// Swirlie, at (45, 60) of the dialog, off; then the dialog closed.
	const Sway::Picture before = sway.Screenshot(&*options);
	ASSERT_TRUE(sway.Click(options->x + 45, options->y + 60));
	EXPECT_NE(WaitForNewPicture(*options, before).pixels, before.pixels) << "Swirlie is off";
	ASSERT_TRUE(sway.Close("Misc. Options"));
	EXPECT_TRUE(Gone([](const Sway::Window& window) { return window.title == "Misc. Options"; }));
	HostProcess config({"config"}, {"XDG_CONFIG_HOME=" + settingsHome.Path()});
	EXPECT_EQ(config.Wait(), 0);
	EXPECT_EQ(config.Output().find("swirlie       false"), std::string::npos) << config.Output();
	EXPECT_TRUE(bevelk->Running());

	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

// On an output of scale 2 a window at --scale 2, or at auto, keeps its logical size, and its
// buffer of twice the pixels is shown pixel for pixel: text at the finer resolution, not a
// magnified picture.
TEST_F(OnWayland, AtTheOutputsScaleTheSettingsWindowIsShownAtItsOwnResolution)
{
	ASSERT_TRUE(sway.SetScale(2));
	for (const auto& arguments : {std::vector<std::string>{"settings", "--scale", "2"},
			 std::vector<std::string>{"settings"}}) {
		SCOPED_TRACE(arguments.size() == 1 ? "auto" : "--scale 2");
		auto bevelk = Start(arguments);
		auto window = WaitForLitWindow(SettingsWindow);
		ASSERT_TRUE(window) << bevelk->Errors();
		const Sway::Picture picture = sway.Screenshot(&*window);
		ASSERT_EQ(picture.width, 1040);
		ASSERT_EQ(picture.height, 540);
		EXPECT_EQ(picture.At(10, 10), 0xd8d8d8u) << "the panel's grey";
		// The banner, at (15, 15, 210, 35) of the window: a magnified picture would show only
		// blocks of four of one colour there.
		int mixed = 0;
		for (int y = 30; y < 70; y += 2)
			for (int x = 30; x < 420; x += 2) {
				const uint32_t pixel = picture.At(x, y);
				mixed += pixel != picture.At(x + 1, y) || pixel != picture.At(x, y + 1)
					|| pixel != picture.At(x + 1, y + 1);
			}
		EXPECT_GT(mixed, 50);

		bevelk->Signal(SIGTERM);
		EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
		EXPECT_TRUE(Gone([](const Sway::Window& window) { return window.width == 520; }));
	}
}

TEST_F(OnWayland, AHeldKeyRepeatsAtTheCompositorsRate)
{
	auto bevelk = Start({"settings"});
	ASSERT_TRUE(WaitForLitWindow(SettingsWindow)) << bevelk->Errors();
	// The fireworks slider, the fourth stop, held at Right: sway repeats after 600 ms, 25 a
	// second, and each step is stored.
	ASSERT_TRUE(sway.PressKeys({"Tab", "Tab", "Tab", "Tab"}));
	ASSERT_TRUE(sway.HoldKey("Right", 1500));
	auto stored = [this] {
		HostProcess config({"config"}, {"XDG_CONFIG_HOME=" + settingsHome.Path()});
		config.Wait();
		const std::string text = config.Output();
		const size_t at = text.find("numfireworks");
		return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 12);
	};
	EXPECT_TRUE(Sway::WaitFor([&] { return stored() >= 15; })) << stored();
	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
}

// Frames that change much of the screen, and those gathered while the compositor takes none (a
// lock over the saver, a compositor too busy to read), reach it as a few rectangles each and
// never fill the connection: the run goes on.
TEST_F(OnWayland, HeavyFramesKeepDrawing)
{
	const std::vector<std::string> cases[] = {
		{"--numfireworks", "100"},
		{"--numfireworks", "30", "--clearscreen", "6"},
		{"--window", "--numfireworks", "100"},
	};
	for (const auto& arguments : cases) {
		SCOPED_TRACE(arguments.size() == 2 ? arguments[1] : arguments[0] + " " + arguments[1]);
		auto bevelk = Start(arguments);
		auto window = WaitForLitWindow([](const Sway::Window&) { return true; });
		ASSERT_TRUE(window) << bevelk->Errors();
		EXPECT_TRUE(KeepsDrawing(*window, *bevelk, 5)) << bevelk->Errors();
		bevelk->Signal(SIGTERM);
		EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
		EXPECT_EQ(bevelk->Errors(), "");
	}
}

TEST_F(OnWayland, TheSaverDrawsOnAfterEachUnlock)
{
	auto bevelk = Start({});
	auto window = WaitForLitWindow(FullScreen);
	ASSERT_TRUE(window) << bevelk->Errors();
	for (int cycle = 0; cycle < 3; cycle++) {
		SCOPED_TRACE(cycle);
		ASSERT_TRUE(sway.Lock());
		ASSERT_TRUE(sway.Unlock());
		EXPECT_TRUE(KeepsDrawing(*window, *bevelk, 1)) << bevelk->Errors();
	}
	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnWayland, ACompositorThatStopsReadingForAWhileIsWaitedFor)
{
	auto bevelk = Start({"--numfireworks", "100"});
	auto window = WaitForLitWindow(FullScreen);
	ASSERT_TRUE(window) << bevelk->Errors();
	sway.Pause();
	// The length of the stall is what is tested: nothing shows while it lasts.
	std::this_thread::sleep_for(std::chrono::seconds(2));
	sway.Resume();
	EXPECT_TRUE(KeepsDrawing(*window, *bevelk, 2)) << bevelk->Errors();
	bevelk->Signal(SIGTERM);
	EXPECT_EQ(bevelk->Wait(30), 128 + SIGTERM) << bevelk->Errors();
	EXPECT_EQ(bevelk->Errors(), "");
}

TEST_F(OnWayland, ACompositorThatGoesEndsTheRunWithAMessage)
{
	auto bevelk = Start({"--window"});
	ASSERT_TRUE(WaitForLitWindow([](const Sway::Window&) { return true; })) << bevelk->Errors();
	sway.Kill();
	EXPECT_EQ(bevelk->Wait(30), 1);
	EXPECT_NE(bevelk->Errors().find("lost the connection to the Wayland display"),
		std::string::npos)
		<< bevelk->Errors();
}

}  // namespace

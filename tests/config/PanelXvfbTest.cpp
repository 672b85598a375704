// The panel in the real preferences window: bevelk settings on a private Xvfb, clicked with
// xdotool as a user would, and the settings file and the next saver checked afterwards.
#include "ConfigHome.h"
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "XScreen.h"
#include "config/CSlider.h"
#include "settings/Settings.h"
#include <interface/MenuField.h>
#include <interface/PopUpMenu.h>

#include <WindowManager.h>
#include <Xvfb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/file.h>
#include <thread>

namespace {

// Where the preferences window puts the panel, in the window's coordinates.
constexpr BPoint kPanelOrigin(10, 10);

std::string Hex(Window window)
{
	char text[32];
	snprintf(text, sizeof(text), "0x%lx", window);
	return text;
}

// The value column of `key` in what bevelk config lists.
std::string ListedValue(const std::string& listing, const std::string& key)
{
	std::istringstream lines(listing);
	for (std::string line; std::getline(lines, line);) {
		std::istringstream words(line);
		std::string first, value;
		if (words >> first >> value && first == key)
			return value;
	}
	return "";
}

std::string FileBytes(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::ostringstream bytes;
	bytes << file.rdbuf();
	return bytes.str();
}

class PanelOnX : public testing::Test {
protected:
	void SetUp() override
	{
		if (!xvfb.Available())
			GTEST_SKIP() << "Xvfb is not installed";
		screen = std::make_unique<XScreen>();
		ASSERT_TRUE(screen->IsOpen());
	}

	std::unique_ptr<HostProcess> Run(const std::vector<std::string>& arguments)
	{
		return std::make_unique<HostProcess>(arguments,
			std::vector<std::string>{"XDG_CONFIG_HOME=" + settingsHome.Directory()});
	}

	// Renders a few frames with a fixed seed, as a saver started now would show them.
	std::string Render(const std::string& name)
	{
		const std::string path = pictures.File(name);
		auto render =
			Run({"render", "--size", "160x120", "--frames", "40", "--seed", "7", "-o", path});
		EXPECT_EQ(render->Wait(), 0) << render->Errors();
		return FileBytes(path);
	}

	static void ClickAt(Window window, BPoint where)
	{
		XScreen::Xdotool("mousemove --sync --window " + Hex(window) + " "
			+ std::to_string(int(where.x)) + " " + std::to_string(int(where.y)) + " click 1");
	}

	// What bevelk config lists now, to show what a test found instead.
	std::string Listing()
	{
		auto config = Run({"config"});
		config->Wait();
		return config->Output();
	}

	// The file is written by another process: wait for the change, but not for ever.
	static bool WaitForStored(const std::function<bool(const Settings&)>& holds)
	{
		for (int attempt = 0; attempt < 400; attempt++) {
			if (holds(ReadSettings()))
				return true;
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
		}
		return false;
	}

	// Room for the dialogs at twice their places and sizes.
	Xvfb xvfb{2560, 1600};
	std::unique_ptr<XScreen> screen;
	ConfigHome settingsHome;
	TemporaryDirectory pictures;
};

}  // namespace

TEST_F(PanelOnX, ClicksReachTheFileAndTheNextSaver)
{
	Settings expected;
	ASSERT_TRUE(WriteSettings(expected));
	const std::string before = Render("before.png");

	auto settings = Run({"settings"});
	const Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << settings->Errors();

	// Unchecking slot 1's "Random" box gives it its own colour.
	ClickAt(window, kPanelOrigin + BPoint(187, 42));
	expected.color_one = make_color(203, 0, 51, 255);
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	// Dragging the number slider past its right end gives its maximum.
	CSlider probe(BRect(5, 125, 200, 155), "numfireworks", "Number of Fireworks:", nullptr, 1, 30,
		B_TRIANGLE_THUMB);
	const BRect bar = probe.BarFrame().OffsetByCopy(kPanelOrigin.x + 5, kPanelOrigin.y + 125);
	const std::string y = std::to_string(int((bar.top + bar.bottom) / 2));
	XScreen::Xdotool("mousemove --sync --window " + Hex(window) + " "
		+ std::to_string(int(bar.right) - 2) + " " + y + " mousedown 1 mousemove --window "
		+ Hex(window) + " " + std::to_string(int(bar.right) + 60) + " " + y + " mouseup 1");
	expected.numfireworks = 30;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	// The options dialog: "Swirlie" off, then OK.
	ClickAt(window, kPanelOrigin + BPoint(115, 227));
	// Clicks go to the dialog only once it is on the screen and drawn.
	const Window options = screen->WaitForLitWindow("Misc. Options", 231, 261);
	ASSERT_NE(options, 0u);
	ClickAt(options, BPoint(5, 5) + BPoint(40, 55));
	ClickAt(options, BPoint(105, 237));
	expected.swirlie = false;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	// A change stored meanwhile by another program survives the panel's next store.
	auto set = Run({"config", "set", "clearscreen", "6"});
	ASSERT_EQ(set->Wait(), 0) << set->Errors();
	ClickAt(window, kPanelOrigin + BPoint(187, 72));
	expected.color_two = make_color(255, 255, 255, 255);
	expected.clearscreen = 6;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	auto config = Run({"config"});
	EXPECT_EQ(config->Wait(), 0);
	EXPECT_EQ(ListedValue(config->Output(), "numfireworks"), "30") << config->Output();
	EXPECT_EQ(ListedValue(config->Output(), "color_one"), "203,0,51,255") << config->Output();
	EXPECT_EQ(ListedValue(config->Output(), "swirlie"), "false") << config->Output();
	EXPECT_NE(Render("after.png"), before) << "a saver started now shows the old settings";

	settings->Signal(SIGTERM);
	EXPECT_NE(settings->Wait(20), -1);
}

// At --scale 2 every window is twice as large, and clicks at twice the coordinates of the
// panel's layout work the same controls, within the window and in its menu and dialog.
TEST_F(PanelOnX, AtScaleTwoEveryWindowIsTwiceAsLargeAndDoubledClicksWorkTheSameControls)
{
	constexpr float kScale = 2;
	auto doubled = [](BPoint logical) { return BPoint(logical.x * kScale, logical.y * kScale); };
	Settings expected;
	ASSERT_TRUE(WriteSettings(expected));

	auto settings = Run({"settings", "--scale", "2"});
	const Window window = screen->WaitForLitWindow("BeVELK", 1040, 540);
	ASSERT_NE(window, 0u) << settings->Errors();
	int x, y, width, height;
	screen->GetFrame(window, &x, &y, &width, &height);
	EXPECT_EQ(BPoint(x, y), BPoint(200, 200)) << "its place, twice as far out";

	ClickAt(window, doubled(kPanelOrigin + BPoint(187, 42)));
	expected.color_one = make_color(203, 0, 51, 255);
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	CSlider probe(BRect(5, 125, 200, 155), "numfireworks", "Number of Fireworks:", nullptr, 1, 30,
		B_TRIANGLE_THUMB);
	const BRect bar = probe.BarFrame().OffsetByCopy(kPanelOrigin.x + 5, kPanelOrigin.y + 125);
	const BPoint grab = doubled(BPoint(bar.right - 2, std::floor((bar.top + bar.bottom) / 2)));
	XScreen::Xdotool("mousemove --sync --window " + Hex(window) + " " + std::to_string(int(grab.x))
		+ " " + std::to_string(int(grab.y)) + " mousedown 1 mousemove --window " + Hex(window) + " "
		+ std::to_string(int(grab.x) + 120) + " " + std::to_string(int(grab.y)) + " mouseup 1");
	expected.numfireworks = 30;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	// The colour-mode menu opens right below its field, and its fourth row is "Mixed".
	auto* modes = new BPopUpMenu("ColorModePopUpMenu");
	BMenuField field(BRect(10, 180, 200, 205), "ColorModeMenuField", "Color Mode:", modes);
	field.SetDivider(65);
	const BRect menuField =
		field.MenuFrame().OffsetByCopy(kPanelOrigin.x + 10, kPanelOrigin.y + 180);
	ClickAt(window, doubled(BPoint(menuField.left + 20, menuField.top + 5)));
	Window menu = 0;
	ASSERT_TRUE(XScreen::PollUntil([&] {
		const std::vector<Window> menus = screen->WindowsNamed("ColorModePopUpMenu");
		menu = menus.empty() ? 0 : menus.back();
		return menu != 0 && XScreen::Lit(screen->Pixels(menu)) > 0;
	})) << settings->Errors();
	screen->GetFrame(menu, &x, &y, &width, &height);
	EXPECT_EQ(BPoint(x, y),
		BPoint(200, 200) + doubled(BPoint(menuField.left, menuField.bottom + 1)));
	EXPECT_EQ(height, int(kScale) * (4 * 20 + 2)) << "four rows of 20 and a border";
	EXPECT_GE(width, int(kScale * (menuField.Width() + 1))) << "as wide as its field at least";
	EXPECT_EQ(width % int(kScale), 0);
	ClickAt(menu, doubled(BPoint(40, 70)));
	expected.color_mode = 3;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	ClickAt(window, doubled(kPanelOrigin + BPoint(115, 227)));
	const Window options = screen->WaitForLitWindow("Misc. Options", 462, 522);
	ASSERT_NE(options, 0u);
	screen->GetFrame(options, &x, &y, &width, &height);
	EXPECT_EQ(BPoint(x, y), BPoint(600, 600));
	ClickAt(options, doubled(BPoint(5, 5) + BPoint(40, 55)));
	ClickAt(options, doubled(BPoint(105, 237)));
	expected.swirlie = false;
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	settings->Signal(SIGTERM);
	EXPECT_NE(settings->Wait(20), -1);
}

// Under a window manager, one click on the settings window while another window has the focus
// both activates it and works the control under the pointer.
TEST_F(PanelOnX, UnderAWindowManagerTheFirstClickOnAnInactiveWindowWorksItsControl)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Available()) << "openbox did not start";
	Settings expected;
	ASSERT_TRUE(WriteSettings(expected));

	auto settings = Run({"settings"});
	const Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << settings->Errors();
	// A new window takes the focus from it.
	const Window other = screen->CreateWindow(120, 60);
	ASSERT_TRUE(screen->WaitForFocus(other));

	ClickAt(window, kPanelOrigin + BPoint(187, 42));
	expected.color_one = make_color(203, 0, 51, 255);
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; }));

	settings->Signal(SIGTERM);
	EXPECT_NE(settings->Wait(20), -1);
}

// Under openbox, the picker is a modal dialog of the settings window: the window manager keeps it
// above that window, minimises and restores the two together, and its close button is Cancel.
TEST_F(PanelOnX, UnderAWindowManagerThePickerIsADialogOfTheSettingsWindow)
{
	WindowManager manager;
	ASSERT_TRUE(manager.Available()) << "openbox did not start";
	Settings expected;
	expected.color_one = make_color(203, 0, 51, 255);
	ASSERT_TRUE(WriteSettings(expected));
	const std::string stored = FileBytes(settingsHome.SettingsFile());

	auto settings = Run({"settings"});
	const Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << settings->Errors();
	ClickAt(window, kPanelOrigin + BPoint(50, 42));  // "Color 1"
	const Window picker = screen->WaitForLitWindow("ColorSelector", 411, 151);
	ASSERT_NE(picker, 0u);
	EXPECT_EQ(screen->TransientFor(picker), window);
	EXPECT_EQ(screen->AtomNames(picker, "_NET_WM_WINDOW_TYPE"),
		std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
	const std::vector<std::string> state = screen->AtomNames(picker, "_NET_WM_STATE");
	EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MODAL"), state.end());

	// A click on the settings window, where the picker does not cover it.
	ClickAt(window, BPoint(20, 20));
	EXPECT_GT(screen->StackingIndex(screen->TopLevel(picker)),
		screen->StackingIndex(screen->TopLevel(window)))
		<< "the settings window was raised over its dialog";

	// Minimising the picker takes the settings window with it, and bringing that back brings both,
	// each to its place.
	int windowX = 0, windowY = 0, pickerX = 0, pickerY = 0;
	screen->GetPosition(window, &windowX, &windowY);
	screen->GetPosition(picker, &pickerX, &pickerY);
	XScreen::Xdotool("windowminimize " + Hex(picker));
	EXPECT_TRUE(screen->WaitForIconic(picker, true));
	EXPECT_TRUE(screen->WaitForIconic(window, true)) << "the settings window stayed, dead";
	XScreen::Xdotool("windowactivate " + Hex(window));
	EXPECT_TRUE(screen->WaitForIconic(window, false));
	EXPECT_TRUE(screen->WaitForIconic(picker, false));
	EXPECT_TRUE(screen->WaitForPosition(window, windowX, windowY));
	EXPECT_TRUE(screen->WaitForPosition(picker, pickerX, pickerY));

	// The window manager's close button cancels: nothing is stored, and the settings window
	// takes input again.
	screen->RequestClose(picker);
	EXPECT_TRUE(screen->WaitUntilGone(picker));
	EXPECT_EQ(FileBytes(settingsHome.SettingsFile()), stored);
	// The window manager gives the focus back to the settings window once its dialog is gone.
	// Until it has taken that window as its active one too, openbox may keep a click to itself:
	// the click then reaches no window of ours.
	EXPECT_TRUE(screen->WaitForFocus(window));
	EXPECT_TRUE(screen->WaitUntilActive(window));
	ClickAt(window, kPanelOrigin + BPoint(187, 72));  // "Random" of slot 2
	expected.color_two = make_color(255, 255, 255, 255);
	EXPECT_TRUE(WaitForStored([&](const Settings& s) { return s == expected; })) << Listing();

	settings->Signal(SIGTERM);
	EXPECT_NE(settings->Wait(20), -1);
}

// A store that waits for another program's lock ends at once on SIGTERM, with no alert to hold
// up the end, and stores nothing.
TEST_F(PanelOnX, ASignalEndsAStoreThatWaitsForALock)
{
	ASSERT_TRUE(WriteSettings(Settings()));
	const std::string stored = FileBytes(settingsHome.SettingsFile());
	auto settings = Run({"settings"});
	const Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << settings->Errors();

	const int lock =
		open(settingsHome.File(".BeVELK.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
	ASSERT_EQ(flock(lock, LOCK_EX), 0);
	ClickAt(window, kPanelOrigin + BPoint(187, 42));
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (settings->Errors().find("waiting for") == std::string::npos
		&& std::chrono::steady_clock::now() < end)
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	ASSERT_NE(settings->Errors().find("waiting for"), std::string::npos) << settings->Errors();
	settings->Signal(SIGTERM);
	EXPECT_EQ(settings->Wait(20), 128 + SIGTERM) << settings->Errors();
	close(lock);
	EXPECT_EQ(FileBytes(settingsHome.SettingsFile()), stored);
}

// A signal ends the preferences window while an alert of the panel waits for an answer.
TEST_F(PanelOnX, ASignalEndsTheSettingsWhileAnAlertIsOpen)
{
	auto settings = Run({"settings"});
	const Window window = screen->WaitForLitWindow("BeVELK", 520, 270);
	ASSERT_NE(window, 0u) << settings->Errors();
	// Every kind off, then OK: the panel's thread asks "Problem" and waits.
	ClickAt(window, kPanelOrigin + BPoint(115, 227));
	const Window options = screen->WaitForLitWindow("Misc. Options", 231, 261);
	ASSERT_NE(options, 0u);
	for (BPoint box : {BPoint(40, 25), BPoint(40, 55), BPoint(115, 25), BPoint(117, 55)})
		ClickAt(options, BPoint(5, 5) + box);
	ClickAt(options, BPoint(105, 237));
	ASSERT_NE(screen->WaitForLitWindow("Problem"), 0u);

	settings->Signal(SIGTERM);
	EXPECT_EQ(settings->Wait(20), 128 + SIGTERM) << settings->Errors();
}

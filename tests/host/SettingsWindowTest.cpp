// The preferences window with the real module on the headless display. The kernel runs on the
// virtual clock, so the preview and test runs draw exactly the frames the test lets pass.
#include "ConfigHome.h"
#include "HeadlessApp.h"

#include <ModuleLoader.h>
#include <SettingsWindow.h>

#include <app/Message.h>
#include <app/Messenger.h>
#include <interface/Alert.h>
#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/View.h>
#include <kernel/VirtualClock.h>
#include <screensaver/ScreenSaver.h>
#include <settings/Settings.h>

namespace {

class SettingsWindowTest : public HeadlessApp {
protected:
	void SetUp() override
	{
		use_virtual_clock(0);
		HeadlessApp::SetUp();
	}

	// Lets `ticks` frames of every run pass.
	void Pass(int ticks)
	{
		for (int i = 0; i < ticks; i++) {
			advance_virtual_clock(50000);
			wait_for_virtual_clock_idle();
		}
		display->WaitUntilIdle();
	}

	static int LitPixels(const Canvas& canvas, BRect area)
	{
		int lit = 0;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++)
			for (int32 x = int32(area.left); x <= int32(area.right); x++)
				lit += canvas.PixelAt(x, y) != 0;
		return lit;
	}

	// Clicks Test, lets the test run draw, and returns what its full-screen window showed; a key
	// then ends it.
	int LitPixelsOfATestRun(SettingsWindow* window)
	{
		BView* button = window->FindView("test");
		display->Click(OnScreen(window, button->Frame().LeftTop() + BPoint(5, 5)));
		display->WaitUntilIdle();
		EXPECT_EQ(app->CountWindows(), 2);
		BWindow* test = nullptr;
		for (int32 i = 0; i < app->CountWindows(); i++)
			if (app->WindowAt(i) != window)
				test = app->WindowAt(i);
		if (test == nullptr)
			return -1;
		EXPECT_TRUE(test->IsFullScreen());
		Pass(40);
		Canvas pixels = display->Pixels(test);
		EXPECT_EQ(pixels.Width(), 800);
		int lit = LitPixels(pixels, BRect(0, 0, pixels.Width() - 1, pixels.Height() - 1));
		display->PressKey("x");
		display->WaitUntilIdle();
		wait_for_virtual_clock_idle();
		display->WaitUntilIdle();
		EXPECT_EQ(app->CountWindows(), 1) << "a key ends the test run";
		return lit;
	}

	// Lets the display and every run react to what was given.
	void Settle()
	{
		display->WaitUntilIdle();
		wait_for_virtual_clock_idle();
		display->WaitUntilIdle();
	}

	BWindow* FindWindow(const char* title)
	{
		for (int32 i = 0; i < app->CountWindows(); i++) {
			if (std::string(app->WindowAt(i)->Title()) == title)
				return app->WindowAt(i);
		}
		return nullptr;
	}

	static std::vector<uint32> PixelsIn(const Canvas& canvas, BRect area)
	{
		std::vector<uint32> pixels;
		for (int32 y = int32(area.top); y <= int32(area.bottom); y++)
			for (int32 x = int32(area.left); x <= int32(area.right); x++)
				pixels.push_back(canvas.PixelAt(x, y));
		return pixels;
	}

	ConfigHome settingsHome;
	ModuleLoader module{std::string(BEVELK_BUILD_DIR) + "/bevelk.so"};
};

TEST_F(SettingsWindowTest, ThePanelPreviewAndTestButtonSitAtTheirPlaces)
{
	auto* window = Shown(new SettingsWindow(module, module.Instantiate(), module.Instantiate()));
	ASSERT_TRUE(window->Lock());
	EXPECT_STREQ(window->Title(), "BeVELK");
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 519, 269));
	EXPECT_TRUE(window->Flags() & B_NOT_RESIZABLE);
	BView* panel = window->FindView("panel");
	ASSERT_NE(panel, nullptr);
	EXPECT_EQ(panel->Frame(), BRect(10, 10, 249, 259));
	ASSERT_NE(panel->FindView("ConfigView"), nullptr) << "StartConfig built the panel in it";
	EXPECT_EQ(panel->FindView("ConfigView")->Frame(), BRect(0, 0, 239, 249));
	ASSERT_NE(window->FindView("saver"), nullptr);
	EXPECT_EQ(window->FindView("saver")->Frame(), BRect(260, 10, 509, 197));
	auto* test = dynamic_cast<BButton*>(window->FindView("test"));
	ASSERT_NE(test, nullptr);
	EXPECT_EQ(test->Frame(), BRect(260, 215, 340, 240));
	EXPECT_STREQ(test->Label(), "Test");
	window->Unlock();

	display->RequestClose(window);
	display->WaitUntilIdle();
	wait_for_virtual_clock_idle();
	display->WaitUntilIdle();
	EXPECT_EQ(app->CountWindows(), 0);
}

TEST_F(SettingsWindowTest, ThePreviewRunsAndTestRunsTheStoredSettings)
{
	auto* window = Shown(new SettingsWindow(module, module.Instantiate(), module.Instantiate()));
	Pass(40);
	Canvas pixels = display->Pixels(window);
	EXPECT_GT(LitPixels(pixels, BRect(260, 10, 509, 197)), 0) << "the preview draws";

	EXPECT_GT(LitPixelsOfATestRun(window), 0);
	// Stored after the window read its settings: only a fresh saver object sees it.
	Settings none;
	none.numfireworks = 0;
	ASSERT_TRUE(WriteSettings(none));
	EXPECT_EQ(LitPixelsOfATestRun(window), 0);

	display->RequestClose(window);
	display->WaitUntilIdle();
	wait_for_virtual_clock_idle();
	display->WaitUntilIdle();
	EXPECT_EQ(app->CountWindows(), 0);
}

// Test runs fill the screen and end as a full-screen run does: not on a hand resting on the
// mouse, but on a clear movement.
TEST_F(SettingsWindowTest, ATestRunEndsOnAClearMovement)
{
	auto* window = Shown(new SettingsWindow(module, module.Instantiate(), module.Instantiate()));
	BView* button = window->FindView("test");
	display->Click(OnScreen(window, button->Frame().LeftTop() + BPoint(5, 5)));
	Settle();
	ASSERT_EQ(app->CountWindows(), 2);
	Pass(2);
	const BPoint rest(400, 300);
	for (BPoint step : {BPoint(0, 0), BPoint(2, 1), BPoint(-3, 2)}) {
		display->MoveMouse(rest + step);
		Settle();
	}
	EXPECT_EQ(app->CountWindows(), 2) << "a small movement ended the test run";
	display->MoveMouse(rest + BPoint(40, 30));
	Settle();
	EXPECT_EQ(app->CountWindows(), 1) << "a clear movement did not end the test run";

	display->RequestClose(window);
	Settle();
	EXPECT_EQ(app->CountWindows(), 0);
}

// While an alert of the panel waits for an answer, the panel's thread waits with it; the
// preview beside the panel keeps drawing.
TEST_F(SettingsWindowTest, ThePreviewKeepsRunningWhileAnAlertOfThePanelIsOpen)
{
	auto* window = Shown(new SettingsWindow(module, module.Instantiate(), module.Instantiate()));
	Pass(5);
	window->Lock();
	const BMessenger panel(window->FindView("ConfigView"));
	window->Unlock();
	// OK in the options dialog with no kind chosen asks with an alert.
	panel.SendMessage(four_cc("ochg"));
	Settle();
	BWindow* options = FindWindow("Misc. Options");
	ASSERT_NE(options, nullptr);
	options->Lock();
	for (const char* kind : {"Standard", "Swirlie", "Massive", "Multi"})
		dynamic_cast<BCheckBox*>(options->FindView(kind))->SetValue(0);
	options->Unlock();
	panel.SendMessage(four_cc("opok"));
	Settle();
	ASSERT_NE(dynamic_cast<BAlert*>(FindWindow("Problem")), nullptr);

	// A preview frame is drawn with the window locked.
	ASSERT_EQ(window->LockWithTimeout(10000000), B_OK) << "the alert holds the window locked";
	window->Unlock();
	const BRect preview(260, 10, 509, 197);
	const std::vector<uint32> before = PixelsIn(display->Pixels(window), preview);
	Pass(20);
	EXPECT_NE(PixelsIn(display->Pixels(window), preview), before) << "the preview stood still";

	display->PressKey("\n");  // OK on the alert
	Settle();
	display->PressKey("\x1b");  // Cancel on the dialog
	Settle();
	EXPECT_EQ(app->CountWindows(), 1);
	display->RequestClose(window);
	Settle();
	EXPECT_EQ(app->CountWindows(), 0);
}

}  // namespace

// Controls in a real X window on a private X server, driven with xdotool as a user would.
#include "Recorder.h"

#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/ControlLook.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/PopUpMenu.h>
#include <interface/TextControl.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <string>

#include "XApp.h"

namespace {

constexpr uint32 kPressed = four_cc("prss");
constexpr uint32 kToggled = four_cc("togl");
constexpr uint32 kEntered = four_cc("entr");
constexpr uint32 kChosen = four_cc("chsn");

// Counts the recorded messages with this code; each comparison adds 0 or 1. It works on the list
// returned by Messages(), so repeated calls while polling see newly arrived messages.
int32 Count(Recorder* recorder, uint32 what)
{
	int32 count = 0;
	for (const BMessage& message : recorder->Messages())
		count += message.what == what;
	return count;
}

// Input travels through the server and the window's thread, so each step polls for its effect
// before the next begins. Counts are cumulative: the second Return expects 2.
TEST(ControlsXTest, ClicksAndKeysFromTheServerWorkTheControls)
{
	XApp app(640, 480);
	const std::string error = app.Open(DisplayOptions{DisplayOptions::Kind::desktop});
	ASSERT_TRUE(error.empty()) << error;
	Recorder* recorder = new Recorder;

	// The window's content starts at (100, 100) of the screen: there is no window manager.
	BWindow* window = new BWindow(BRect(100, 100, 399, 299), "controls", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	BView* content = new BView(window->Bounds(), "content", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	content->SetViewColor(ControlLook::panel);
	window->AddChild(content);
	BButton* button = new BButton(BRect(10, 10, 90, 35), "button", "Press", new BMessage(kPressed));
	BCheckBox* box = new BCheckBox(BRect(10, 50, 120, 70), "box", "Random", new BMessage(kToggled));
	BTextControl* text =
		new BTextControl(BRect(10, 90, 250, 110), "text", "Name:", "", new BMessage(kEntered));
	BPopUpMenu* menu = new BPopUpMenu("menu");
	for (const char* label : {"Low", "Normal", "High"})
		menu->AddItem(new BMenuItem(label, new BMessage(kChosen)));
	// "Normal" is marked first, so finding "High" at the end proves that the click changed the
	// choice.
	menu->ItemAt(1)->SetMarked(true);
	BMenuField* field = new BMenuField(BRect(10, 130, 200, 155), "field", "Gravity:", menu);
	for (BControl* control : std::initializer_list<BControl*>{button, box, text}) {
		control->SetTarget(recorder);
		content->AddChild(control);
	}
	content->AddChild(field);
	// Comes after the items are added, so that their messages reach the recorder as the controls'
	// do.
	menu->SetTargetForItems(recorder);
	window->Show();
	// This point is (280, 180) in the window, clear of the controls, so panel grey there means the
	// window has been drawn and can be clicked.
	ASSERT_TRUE(XApp::Eventually(
		[&] { return app.PixelAt(BPoint(380, 280)) == ControlLook::panel.Pixel(); }));

	// Screen (150, 122) is (50, 22) in the window, inside the button.
	ASSERT_EQ(app.xvfb.Run("xdotool mousemove 150 122 click 1"), 0);
	EXPECT_TRUE(XApp::Eventually([&] { return Count(recorder, kPressed) == 1; }));

	ASSERT_EQ(app.xvfb.Run("xdotool mousemove 120 160 click 1"), 0);
	EXPECT_TRUE(XApp::Eventually([&] { return Count(recorder, kToggled) == 1; }));
	window->Lock();
	EXPECT_EQ(box->Value(), B_CONTROL_ON);
	window->Unlock();

	ASSERT_EQ(app.xvfb.Run("xdotool mousemove 250 200 click 1 type 'fire42'"), 0);
	// BackSpace leaves "fire4"; Left moves the caret, then everything is selected and copied. End
	// drops the selection so that the paste appends instead of replacing, giving "fire4fire4", and
	// Return sends the message.
	ASSERT_EQ(app.xvfb.Run("xdotool key BackSpace Left ctrl+a ctrl+c End ctrl+v Return"), 0);
	EXPECT_TRUE(XApp::Eventually([&] { return Count(recorder, kEntered) == 1; }));
	window->Lock();
	EXPECT_STREQ(text->Text(), "fire4fire4");
	window->Unlock();

	// Dead keys and compose sequences type what they make, and nothing on their way.
	ASSERT_EQ(app.xvfb.Run("xdotool key ctrl+a dead_acute e dead_diaeresis u Multi_key o e Return"),
		0);
	EXPECT_TRUE(XApp::Eventually([&] { return Count(recorder, kEntered) == 2; }));
	window->Lock();
	// Ctrl+A selected the old text, so the first composed character replaced it and only the three
	// new ones remain.
	EXPECT_STREQ(text->Text(), "\u00e9\u00fc\u0153");
	window->Unlock();

	// The menu opens in a window of its own below the field; its third item is two rows down.
	ASSERT_EQ(app.xvfb.Run("xdotool mousemove 250 242 click 1"), 0);
	ASSERT_TRUE(XApp::Eventually([&] {
		// Locked only for the query and released between polls, so the window's thread can handle
		// the click that opens the menu.
		window->Lock();
		const bool open = field->IsMenuOpen();
		window->Unlock();
		return open;
	}));
	window->Lock();
	const BRect menuButton = field->ConvertToScreen(field->MenuFrame());
	window->Unlock();
	// The item's frame is relative to the menu, so it is shifted to the menu's corner: the
	// button's left edge, one pixel below its bottom.
	const BRect third =
		menu->ItemAt(2)->Frame().OffsetByCopy(menuButton.left, menuButton.bottom + 1);
	// The menu window appears on the server a moment after it opens.
	ASSERT_TRUE(XApp::Eventually(
		[&] { return app.PixelAt(third.LeftTop() + BPoint(2, 2)) == ControlLook::field.Pixel(); }));
	// Aims 20 pixels across and 10 down from the row's corner, to land inside the item.
	const std::string click = "xdotool mousemove " + std::to_string(int(third.left + 20)) + " "
		+ std::to_string(int(third.top + 10)) + " click 1";
	ASSERT_EQ(app.xvfb.Run(click), 0);
	EXPECT_TRUE(XApp::Eventually([&] { return Count(recorder, kChosen) == 1; }));
	window->Lock();
	EXPECT_STREQ(field->MenuItem()->Label(), "High");
	window->Unlock();

	// Quit is called with the looper locked. The window goes first, as its controls and menu items
	// target the recorder.
	window->Lock();
	window->Quit();
	recorder->Lock();
	recorder->Quit();
}

}  // namespace

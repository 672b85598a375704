/*
 * Drives a menu field and its pop-up menu by mouse and keyboard and checks which item is marked,
 * what the field shows and which messages arrive. SetUp() builds a window with a four-item menu
 * whose messages go to the recorder. The helpers open the menu, find items on the screen and read
 * the state back under the window's lock. An open menu has a window of its own, found by the
 * menu's name, so a null result from FindWindow() means it is closed.
 */
#include "ControlsTest.h"

#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/PopUpMenu.h>

#include <string>

namespace {

constexpr uint32 kMode = four_cc("comd");

// The position of a label is also its item's index and the "colormode" number in its message, so
// one number identifies all three in the tests.
const char* const kLabels[] = {"Multi Color(Original)", "Group Color", "Single Color", "Mixed"};

class MenuFieldTest : public ControlsTest {
protected:
	// The base class goes first. Only item 0 starts out marked, and the target is set once all
	// four items are in the menu, since SetTargetForItems() reaches only the items present.
	void SetUp() override
	{
		ControlsTest::SetUp();
		window = NewWindow();
		menu = new BPopUpMenu("ColorModePopUpMenu");
		for (int32 mode = 0; mode < 4; mode++) {
			BMessage* message = new BMessage(kMode);
			message->AddInt8("colormode", int8(mode));
			BMenuItem* item = new BMenuItem(kLabels[mode], message);
			item->SetMarked(mode == 0);
			menu->AddItem(item);
		}
		field = Add(window,
			new BMenuField(BRect(10, 180, 200, 205), "ColorModeMenuField", "Color Mode:", menu));
		window->Lock();
		field->SetDivider(65);
		menu->SetTargetForItems(recorder);
		window->Unlock();
	}

	// Opens the menu with a click on the field's button; returns its window.
	BWindow* Open()
	{
		// The lock is given back before the click, because the window's own thread needs it to
		// handle the mouse. The result is null if the menu did not open, or if it was open and
		// this click closed it.
		window->Lock();
		const BPoint button = Middle(field->MenuFrame());
		window->Unlock();
		Click(field, button);
		return FindWindow("ColorModePopUpMenu");
	}

	// The middle of item `index` of the open menu, on the screen.
	BPoint ItemPoint(BWindow* menuWindow, int32 index)
	{
		// Needs an open menu, as `menuWindow` is used unchecked. The item's frame is taken as
		// window coordinates, which fits a menu placed at its window's origin.
		return menuWindow->ConvertToScreen(Middle(menu->ItemAt(index)->Frame()));
	}

	// Copies the label while the lock is held, as the item may replace its text later. Returning a
	// string also makes the comparisons with kLabels compare text, not pointers.
	std::string Shown()
	{
		window->Lock();
		std::string label = field->MenuItem()->Label();
		window->Unlock();
		return label;
	}

	// Besides finding the marked item it counts the marks, so every call also checks that marking
	// one item has cleared the others. No mark at all is allowed.
	int32 Marked()
	{
		window->Lock();
		const int32 index = menu->IndexOf(menu->FindMarked());
		int32 marks = 0;
		for (int32 i = 0; i < menu->CountItems(); i++)
			marks += menu->ItemAt(i)->IsMarked();
		window->Unlock();
		EXPECT_LE(marks, 1);
		return index;
	}

	// Gives the modes of all messages since the test began, oldest first. Nothing is cleared
	// between calls, so a test with several rounds must skip the earlier ones itself.
	std::vector<int8> SentModes()
	{
		std::vector<int8> modes;
		for (const BMessage& message : recorder->Messages()) {
			int8 mode = -1;
			if (message.what == kMode && message.FindInt8("colormode", &mode) == B_OK)
				modes.push_back(mode);
		}
		return modes;
	}

	BWindow* window = nullptr;
	BPopUpMenu* menu = nullptr;
	BMenuField* field = nullptr;
};

TEST_F(MenuFieldTest, TheFieldShowsTheMarkedItem)
{
	EXPECT_EQ(Shown(), kLabels[0]);
	EXPECT_EQ(field->MenuItem()->Submenu(), menu);
	EXPECT_EQ(menu->Superitem(), field->MenuItem());
	window->Lock();
	menu->ItemAt(2)->SetMarked(true);
	window->Unlock();
	EXPECT_EQ(Shown(), kLabels[2]);
	EXPECT_EQ(Marked(), 2);
	// With nothing marked the menu's name stands in.
	window->Lock();
	menu->ItemAt(2)->SetMarked(false);
	window->Unlock();
	EXPECT_EQ(Shown(), "ColorModePopUpMenu");
}

TEST_F(MenuFieldTest, AClickOnAnItemMarksItAndSendsItsMessage)
{
	BWindow* menuWindow = Open();
	ASSERT_NE(menuWindow, nullptr);
	window->Lock();
	EXPECT_TRUE(field->IsMenuOpen());
	// The menu opens below the field's button.
	const BRect button = field->ConvertToScreen(field->MenuFrame());
	window->Unlock();
	// BRect edges are inclusive: if the button's last row is 300, the menu's first row is 301.
	EXPECT_EQ(menuWindow->Frame().LeftTop(), BPoint(button.left, button.bottom + 1));

	// Takes a point on the screen, unlike Click(), which takes one in the given view; ItemPoint()
	// has already converted it.
	Display().Click(ItemPoint(menuWindow, 1));
	Idle();
	EXPECT_EQ(FindWindow("ColorModePopUpMenu"), nullptr);
	EXPECT_EQ(Marked(), 1);
	EXPECT_EQ(Shown(), kLabels[1]);
	EXPECT_EQ(SentModes(), std::vector<int8>{1});
	window->Lock();
	EXPECT_FALSE(field->IsMenuOpen());
	window->Unlock();
}

TEST_F(MenuFieldTest, AtTheBottomOfTheScreenTheMenuOpensAbove)
{
	int32 width, height;
	Display().GetScreenSize(&width, &height);
	// The window covers the last 40 rows and 150 columns of the screen. On a screen 600 high that
	// is rows 560 to 599, which leaves no room for four items below the button.
	BWindow* low = NewWindow(BRect(width - 150, height - 40, width - 1, height - 1));
	BPopUpMenu* lowMenu = new BPopUpMenu("LowMenu");
	for (const char* label : kLabels)
		lowMenu->AddItem(new BMenuItem(label, nullptr));
	BMenuField* lowField = Add(low, new BMenuField(BRect(5, 5, 145, 30), "low", "Mode:", lowMenu));
	low->Lock();
	const BRect local = lowField->MenuFrame();
	const BRect button = lowField->ConvertToScreen(local);
	low->Unlock();
	Click(lowField, Middle(local));
	BWindow* menuWindow = FindWindow("LowMenu");
	ASSERT_NE(menuWindow, nullptr);
	const BRect frame = menuWindow->Frame();
	EXPECT_EQ(frame.bottom, button.top - 1);
	// Wider than the room right of the button: kept on the screen.
	EXPECT_EQ(frame.right, width - 1);
	// Escape closes the menu, so it is not left open when the test ends.
	Display().PressKey("\x1b");
}

TEST_F(MenuFieldTest, APressDraggedToAnItemAndReleasedChoosesIt)
{
	window->Lock();
	const BPoint button = Middle(field->MenuFrame());
	window->Unlock();
	// The mouse button stays down here, so finding the menu's window next shows that the press
	// alone opens it.
	Press(field, button);
	BWindow* menuWindow = FindWindow("ColorModePopUpMenu");
	ASSERT_NE(menuWindow, nullptr);
	const BPoint item = ItemPoint(menuWindow, 3);
	Display().MoveMouse(item);
	Display().ReleaseMouse(item);
	Idle();
	EXPECT_EQ(FindWindow("ColorModePopUpMenu"), nullptr);
	EXPECT_EQ(Marked(), 3);
	EXPECT_EQ(SentModes(), std::vector<int8>{3});
}

TEST_F(MenuFieldTest, TheKeyboardOpensMovesAndChooses)
{
	struct Case {
		const char* name;
		std::vector<const char*> keys;
		int32 marked;
		std::vector<int8> sent;
	};
	// The cases share one menu, and each starts from the mark the last one left. From 0, two downs
	// give 2; from 2, five downs stop at 3; from 3, one up gives 2. The last case moves down to 3,
	// but escape leaves the mark at 2 and sends nothing.
	const Case cases[] = {
		{"down twice and enter", {"\x1f", "\x1f", "\n"}, 2, {2}},
		{"down past the end stops at the last", {"\x1f", "\x1f", "\x1f", "\x1f", "\x1f", " "}, 3,
			{3}},
		{"up from the marked one", {"\x1e", "\n"}, 2, {2}},
		{"escape changes nothing", {"\x1f", "\x1b"}, 2, {}},
	};
	Focus(field);
	size_t sentBefore = 0;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Focus(field);
		Display().PressKey(" ");
		Idle();
		ASSERT_NE(FindWindow("ColorModePopUpMenu"), nullptr);
		for (const char* key : c.keys)
			Display().PressKey(key);
		Idle();
		EXPECT_EQ(FindWindow("ColorModePopUpMenu"), nullptr);
		EXPECT_EQ(Marked(), c.marked);
		const std::vector<int8> all = SentModes();
		// Compares only what this case added. After the first case the list is {2} and sentBefore
		// is 1, so the second case's {2, 3} is cut down to {3}. With nothing new the range is
		// empty.
		EXPECT_EQ(std::vector<int8>(all.begin() + long(sentBefore), all.end()), c.sent);
		sentBefore = all.size();
	}
}

TEST_F(MenuFieldTest, AClickElsewhereClosesTheMenuUnchanged)
{
	BWindow* other = NewWindow(BRect(700, 100, 799, 199));
	ASSERT_NE(Open(), nullptr);
	Click(Content(other), BPoint(50, 50));
	EXPECT_EQ(FindWindow("ColorModePopUpMenu"), nullptr);
	EXPECT_EQ(Marked(), 0);
	EXPECT_TRUE(SentModes().empty());
	// A second click on the field's button opens it again, a third closes it.
	ASSERT_NE(Open(), nullptr);
	// Open() clicks the same button, so with the menu already open it closes it and finds no
	// window.
	EXPECT_EQ(Open(), nullptr);
	EXPECT_EQ(Marked(), 0);
}

TEST_F(MenuFieldTest, DisabledItemsAndFieldsCannotBeChosen)
{
	window->Lock();
	menu->ItemAt(2)->SetEnabled(false);
	window->Unlock();
	BWindow* menuWindow = Open();
	ASSERT_NE(menuWindow, nullptr);
	Display().Click(ItemPoint(menuWindow, 2));
	Idle();
	EXPECT_NE(FindWindow("ColorModePopUpMenu"), nullptr);
	// The keyboard skips it.
	Display().PressKey("\x1f");
	Display().PressKey("\x1f");
	Display().PressKey("\n");
	Idle();
	EXPECT_EQ(Marked(), 3);

	window->Lock();
	field->SetEnabled(false);
	window->Unlock();
	EXPECT_EQ(Open(), nullptr);
}

TEST_F(MenuFieldTest, ItemsWithoutAMessageAreMarkedOnly)
{
	BPopUpMenu* gravity = new BPopUpMenu("GravityPopUpMenu");
	for (const char* label : {"Low", "Normal", "High"})
		gravity->AddItem(new BMenuItem(label, nullptr));
	BMenuField* gravityField = Add(window,
		new BMenuField(BRect(10, 10, 200, 35), "GravityMenuField", "Gravity:", gravity));
	// No item has been marked yet, so the field shows the menu's name.
	EXPECT_EQ(std::string(gravityField->MenuItem()->Label()), "GravityPopUpMenu");
	window->Lock();
	const BPoint button = Middle(gravityField->MenuFrame());
	window->Unlock();
	Click(gravityField, button);
	BWindow* menuWindow = FindWindow("GravityPopUpMenu");
	ASSERT_NE(menuWindow, nullptr);
	Display().Click(menuWindow->ConvertToScreen(Middle(gravity->ItemAt(2)->Frame())));
	Idle();
	window->Lock();
	EXPECT_TRUE(gravity->ItemAt(2)->IsMarked());
	EXPECT_EQ(std::string(gravityField->MenuItem()->Label()), "High");
	window->Unlock();
	EXPECT_TRUE(recorder->Messages().empty());
}

TEST_F(MenuFieldTest, MenusRefuseBadItems)
{
	BPopUpMenu other("other");
	BMenuItem* item = new BMenuItem("Item", nullptr);
	EXPECT_TRUE(other.AddItem(item));
	EXPECT_FALSE(other.AddItem(item));  // already in a menu
	EXPECT_FALSE(other.AddItem(nullptr));
	BMenuItem* loose = new BMenuItem("Loose", nullptr);
	// The menu holds one item, so index 5 is past the end. The refused item stays free, which is
	// why it can be added at 0 below.
	EXPECT_FALSE(other.AddItem(loose, 5));
	EXPECT_TRUE(other.AddItem(loose, 0));
	EXPECT_EQ(other.IndexOf(loose), 0);
	// Two items are in the menu by now, so 2 is the first index past the end.
	EXPECT_EQ(other.ItemAt(2), nullptr);
	EXPECT_EQ(other.ItemAt(-1), nullptr);
}

}  // namespace

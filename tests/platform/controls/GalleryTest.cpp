// Every control in each of its states, drawn through the headless display into pictures in
// the build tree (gallery/), for people to look at; the test itself checks that nothing is
// drawn outside a control's frame.
#include "ControlsTest.h"

#include <app/Activity.h>
#include <graphics/PngFile.h>
#include <interface/Alert.h>
#include <interface/Box.h>
#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/ColorControl.h>
#include <interface/ControlLook.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/PopUpMenu.h>
#include <interface/Slider.h>
#include <interface/StringView.h>
#include <interface/TextControl.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

constexpr float kCaptionHeight = 16;
constexpr float kMargin = 6;

// Only one control in a window has the focus at a time, so the cells marked `focused` cannot all
// be caught in a single picture; Render takes each of them separately.
struct Cell {
	BView* control;
	bool focused;
};

class GalleryTest : public ControlsTest {
protected:
	// Puts `control` (its frame relative to the cell) into a cell at `where`, captioned below.
	BView* Place(BPoint where, const char* caption, BView* control, bool focused = false)
	{
		const BRect frame = control->Frame();
		// Leaves a margin to the right of and below the control, then room for the caption. A
		// button of (0, 0, 89, 24) placed at (10, 10) gets a cell that ends at x = 10 + 89 + 6 =
		// 105 and y = 10 + 24 + 6 + 16 = 56.
		const BRect cellFrame(where.x, where.y, where.x + frame.right + kMargin,
			where.y + frame.bottom + kMargin + kCaptionHeight);
		BView* cell = new BView(cellFrame, "cell", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
		cell->SetViewColor(ControlLook::panel);
		BStringView* label = new BStringView(
			BRect(frame.left, frame.bottom + kMargin, cellFrame.Width(), cellFrame.Height()),
			"caption", caption);
		label->SetFontSize(10);
		window->Lock();
		Content(window)->AddChild(cell);
		cell->AddChild(control);
		cell->AddChild(label);
		window->Unlock();
		// Keeps plain pointers for Render and the stray pixel check; the views belong to the
		// window, which stays open until TearDown.
		cells.push_back({control, focused});
		return control;
	}

	// The pixels of the window, with each focused cell taken while its control has the focus.
	Canvas Render()
	{
		Idle();
		// The base picture, over which the focused cells are pasted one by one.
		Canvas picture = Display().Pixels(window);
		for (const Cell& cell : cells) {
			if (!cell.focused)
				continue;
			// Waits until idle, so the picture taken next already shows the focus.
			Focus(cell.control);
			const Canvas focused = Display().Pixels(window);
			window->Lock();
			// The control's parent is its cell, so this is the whole cell, caption included, in
			// window coordinates.
			const BRect area =
				cell.control->Parent()->ConvertToWindow(cell.control->Parent()->Bounds());
			window->Unlock();
			Paste(&picture, focused, Canvas::PixelsOf(area), BPoint(area.left, area.top));
		}
		return picture;
	}

	// Copies `area` of `from` to `to` at `at`.
	static void Paste(Canvas* to, const Canvas& from, IntRect area, BPoint at)
	{
		// The area includes its right and bottom edges, hence <= here and Width() - 1 where
		// callers pass a whole canvas.
		for (int32 y = area.top; y <= area.bottom; y++) {
			for (int32 x = area.left; x <= area.right; x++) {
				const int32 toX = x - area.left + int32(at.x);
				const int32 toY = y - area.top + int32(at.y);
				// Pixels outside either canvas are skipped, so a piece that hangs over an edge is
				// cropped instead of writing out of bounds.
				if (x >= 0 && y >= 0 && x < from.Width() && y < from.Height() && toX >= 0
					&& toY >= 0 && toX < to->Width() && toY < to->Height())
					to->Pixels()[size_t(toY) * size_t(to->Width()) + size_t(toX)] =
						from.PixelAt(x, y);
			}
		}
	}

	static void WritePicture(const Canvas& picture, const char* name)
	{
		const std::filesystem::path directory(GALLERY_DIR);
		// Does nothing when the directory is already there.
		std::filesystem::create_directories(directory);
		std::string error;
		EXPECT_EQ(PngFile::Write(picture, (directory / name).c_str(), &error), B_OK) << error;
	}

	// Every pixel in a ring of `kMargin - 1` pixels around each control is the cell's grey.
	void ExpectNothingOutsideTheControls(const Canvas& picture)
	{
		for (const Cell& cell : cells) {
			window->Lock();
			const BRect frame = cell.control->ConvertToWindow(cell.control->Bounds());
			window->Unlock();
			// A negative inset makes the frame larger: 5 pixels on each side, one less than the
			// margin, so the caption stays outside. The controls start at the very corner of their
			// cells, so on the left and at the top the ring reaches into the content view, which
			// has the same grey.
			const BRect ring = frame.InsetByCopy(-(kMargin - 1), -(kMargin - 1));
			// Counted first and checked once per control, so a bad control gives one failure with
			// its name instead of one for each pixel.
			int32 strays = 0;
			for (int32 y = int32(ring.top); y <= int32(ring.bottom); y++) {
				for (int32 x = int32(ring.left); x <= int32(ring.right); x++) {
					if (!frame.Contains(BPoint(x, y)))
						strays += picture.PixelAt(x, y) != ControlLook::panel.Pixel();
				}
			}
			EXPECT_EQ(strays, 0) << cell.control->Name();
		}
	}

	BWindow* window = nullptr;
	std::vector<Cell> cells;
};

// Builds a new menu on each call, since each field needs its own. Its name is also the title by
// which the test finds the window of the open menu.
BPopUpMenu* ModeMenu()
{
	BPopUpMenu* menu = new BPopUpMenu("ColorModePopUpMenu");
	for (const char* label : {"Multi Color(Original)", "Group Color", "Single Color", "Mixed"})
		menu->AddItem(new BMenuItem(label, nullptr));
	menu->ItemAt(1)->SetMarked(true);
	return menu;
}

BSlider* PanelSlider(const char* name, const char* label, thumb_style style)
{
	BSlider* slider = new BSlider(BRect(0, 0, 195, 30), name, label, nullptr, 1, 30, style);
	slider->SetHashMarks(B_HASH_MARKS_BOTTOM);
	// One mark for each value from 1 to 30.
	slider->SetHashMarkCount(30);
	slider->SetLimitLabels("1", "30");
	slider->SetBarColor(make_color(200, 200, 245));
	const rgb_color fill = make_color(245, 200, 200);
	slider->UseFillColor(true, &fill);
	slider->SetValue(12);
	// A child view that shows the same number as the value set above; nothing here ties the two
	// together, so they must be changed as a pair.
	slider->AddChild(new BStringView(BRect(110, 0, 140, 13), "sliderText", "12", B_FOLLOW_TOP));
	return slider;
}

TEST_F(GalleryTest, EveryControlInEachState)
{
	window = NewWindow(BRect(20, 20, 1199, 579));

	// Buttons.
	float x = 10;
	const float buttonsY = 10;
	auto button = [](const char* name) {
		return new BButton(BRect(0, 0, 89, 24), name, "Misc. Options", nullptr);
	};
	Place(BPoint(x, buttonsY), "normal", button("normal"));
	// The column advances inside the argument, so each call places its control to the right of the
	// one before: 10, 120, 230 and so on. The pointer is kept because the default state is set
	// later, once the button is in the window.
	BButton* defaultButton =
		static_cast<BButton*>(Place(BPoint(x += 110, buttonsY), "default", button("default")));
	Place(BPoint(x += 110, buttonsY), "focused", button("focused"), true);
	BButton* pressed =
		static_cast<BButton*>(Place(BPoint(x += 110, buttonsY), "pressed", button("pressed")));
	BButton* disabledButton =
		static_cast<BButton*>(Place(BPoint(x += 110, buttonsY), "disabled", button("disabled")));

	// Check boxes, across the same row.
	auto box = [](const char* name, int32 value) {
		// The name is not drawn; it identifies the control when the stray pixel check fails.
		BCheckBox* check = new BCheckBox(BRect(0, 0, 75, 20), name, "Two Stage", nullptr);
		check->SetValue(value);
		return check;
	};
	Place(BPoint(x += 120, buttonsY), "off", box("off", 0));
	Place(BPoint(x += 90, buttonsY), "on", box("on", 1));
	Place(BPoint(x += 90, buttonsY), "focused", box("focused", 1), true);
	BView* disabledOff = Place(BPoint(x += 90, buttonsY), "disabled", box("disabledOff", 0));
	BView* disabledOn = Place(BPoint(x += 90, buttonsY), "disabled, on", box("disabledOn", 1));

	// Sliders.
	x = 10;
	const float slidersY = 70;
	Place(BPoint(x, slidersY), "triangle, marks below",
		PanelSlider("triangle", "Number of Fireworks:", B_TRIANGLE_THUMB));
	BSlider* block =
		new BSlider(BRect(0, 0, 195, 30), "block", "Update Delay(Speed):", nullptr, 1, 100);
	block->SetValue(50);
	Place(BPoint(x += 215, slidersY), "block, plain", block);
	BSlider* both = new BSlider(BRect(0, 0, 195, 44), "both", "Both marks", nullptr, 0, 10);
	both->SetHashMarks(B_HASH_MARKS_BOTH);
	// Eleven marks for the values 0 to 10, one for each.
	both->SetHashMarkCount(11);
	both->SetLimitLabels("Faster", "Slower");
	both->SetValue(3);
	Place(BPoint(x += 215, slidersY), "block, marks both sides", both);
	Place(BPoint(x += 215, slidersY), "focused",
		PanelSlider("focusedSlider", "Number of Fireworks:", B_TRIANGLE_THUMB), true);
	BView* disabledSlider = Place(BPoint(x += 215, slidersY), "disabled",
		PanelSlider("disabledSlider", "Number of Fireworks:", B_TRIANGLE_THUMB));

	// Text controls.
	x = 10;
	const float textY = 150;
	auto text = [](const char* name, const char* label, const char* value, float divider) {
		BTextControl* control = new BTextControl(BRect(0, 0, 215, 19), name, label, value, nullptr);
		control->SetDivider(divider);
		return control;
	};
	Place(BPoint(x, textY), "normal", text("normal", "Name:", "Fireworks", 50));
	// Not marked as focused, although the caption says so: this field and the next also need a
	// selection, so they are taken by hand after Render.
	BTextControl* caret = static_cast<BTextControl*>(Place(BPoint(x += 235, textY),
		"focused, caret at the end", text("caret", "Name:", "Fireworks", 50)));
	BTextControl* selected = static_cast<BTextControl*>(Place(BPoint(x += 235, textY),
		"focused, text selected", text("selected", "Name:", "Fireworks", 50)));
	BView* disabledText =
		Place(BPoint(x += 235, textY), "disabled", text("disabledText", "Name:", "Fireworks", 50));
	Place(BPoint(x += 235, textY), "a long label made to fit",
		text("long", "Clear screen after how many frames:", "0", 180));

	// Menu fields.
	x = 10;
	const float menuY = 205;
	auto field = [](const char* name, const char* label, float divider) {
		BMenuField* control = new BMenuField(BRect(0, 0, 190, 25), name, label, ModeMenu());
		control->SetDivider(divider);
		return control;
	};
	Place(BPoint(x, menuY), "normal", field("normalField", "Color Mode:", 65));
	Place(BPoint(x += 235, menuY), "focused", field("focusedField", "Color Mode:", 65), true);
	BView* disabledField =
		Place(BPoint(x += 235, menuY), "disabled", field("disabledField", "Color Mode:", 65));
	// Drawn closed at first; its cell is pasted again once the menu is open.
	BMenuField* open = static_cast<BMenuField*>(
		Place(BPoint(x += 235, menuY), "open", field("openField", "Gravity:", 45)));

	// String views and boxes.
	x = 10;
	const float viewsY = 320;
	for (alignment align : {B_ALIGN_LEFT, B_ALIGN_CENTER, B_ALIGN_RIGHT}) {
		BStringView* string = new BStringView(BRect(0, 0, 195, 20), "string", "BeVELK v0.8");
		string->SetAlignment(align);
		Place(BPoint(x, viewsY),
			align == B_ALIGN_LEFT         ? "string, left"
				: align == B_ALIGN_CENTER ? "centred"
										  : "right",
			string);
		x += 215;
	}
	x = 10;
	const float boxesY = 370;
	for (border_style border : {B_FANCY_BORDER, B_PLAIN_BORDER, B_NO_BORDER}) {
		BBox* group = new BBox(BRect(0, 0, 170, 75), "box");
		group->SetLabel("Firework Types");
		group->SetBorder(border);
		// The frames of the check boxes are relative to the box that holds them.
		group->AddChild(new BCheckBox(BRect(5, 15, 75, 35), "Standard", "Standard", nullptr));
		group->AddChild(new BCheckBox(BRect(80, 45, 155, 65), "Multi", "Two Stage", nullptr));
		Place(BPoint(x, boxesY),
			border == B_FANCY_BORDER       ? "box, fancy"
				: border == B_PLAIN_BORDER ? "plain"
										   : "no border",
			group);
		x += 190;
	}

	// The colour control.
	BColorControl* color = new BColorControl(BPoint(0, 0), B_CELLS_32x8, 10, "color");
	color->SetValue(make_color(203, 0, 51));
	Place(BPoint(680, 320), "colour control", color);
	BColorControl* disabledColor =
		new BColorControl(BPoint(0, 0), B_CELLS_32x8, 10, "disabledColor");
	disabledColor->SetValue(make_color(0, 51, 203));
	Place(BPoint(680, 435), "disabled", disabledColor);

	// States are set in one go after everything is attached. The default button is a matter
	// between button and window, so it has to be in one first. Place returns the very view it was
	// given, which makes the casts back to BControl valid.
	window->Lock();
	defaultButton->MakeDefault(true);
	pressed->SetValue(B_CONTROL_ON);
	disabledButton->SetEnabled(false);
	static_cast<BControl*>(disabledOff)->SetEnabled(false);
	static_cast<BControl*>(disabledOn)->SetEnabled(false);
	static_cast<BControl*>(disabledSlider)->SetEnabled(false);
	static_cast<BControl*>(disabledText)->SetEnabled(false);
	static_cast<BControl*>(disabledField)->SetEnabled(false);
	disabledColor->SetEnabled(false);
	window->Unlock();

	Canvas picture = Render();
	// The caret and the selection show while their field has the focus.
	Focus(caret);
	window->Lock();
	// "Fireworks" has nine letters, so an empty selection at 9 puts the caret at the end.
	caret->Select(9, 9);
	const BRect caretCell = caret->Parent()->ConvertToWindow(caret->Parent()->Bounds());
	window->Unlock();
	Idle();
	// Replaces only this cell, which the picture so far shows without the focus.
	Paste(&picture, Display().Pixels(window), Canvas::PixelsOf(caretCell), caretCell.LeftTop());
	Focus(selected);
	window->Lock();
	// Selects "Fire", the first four letters.
	selected->Select(0, 4);
	const BRect selectedCell = selected->Parent()->ConvertToWindow(selected->Parent()->Bounds());
	window->Unlock();
	Idle();
	Paste(&picture, Display().Pixels(window), Canvas::PixelsOf(selectedCell),
		selectedCell.LeftTop());
	// Done before the open menu is pasted in: the menu lies right below its field, inside the
	// ring, and would count as stray pixels.
	ExpectNothingOutsideTheControls(picture);

	// The open menu, in its own window below its field.
	window->Lock();
	const BPoint openButton = Middle(open->MenuFrame());
	window->Unlock();
	Click(open, openButton);
	// The menu opens in a window of its own that bears the menu's name.
	BWindow* menuWindow = FindWindow("ColorModePopUpMenu");
	ASSERT_NE(menuWindow, nullptr);
	// Puts the pointer on the third item, so the picture shows it under the mouse while the second
	// one is marked.
	Display().MoveMouse(menuWindow->ConvertToScreen(Middle(open->Menu()->ItemAt(2)->Frame())));
	Idle();
	const BRect menuFrame = menuWindow->Frame();
	const BRect windowFrame = window->Frame();
	const Canvas menu = Display().Pixels(menuWindow);
	// Takes the field's cell again, now with its menu open. This goes before the menu's own
	// picture so that the menu ends up on top.
	Paste(&picture, Display().Pixels(window), Canvas::PixelsOf(open->Parent()->Frame()),
		open->Parent()->Frame().LeftTop());
	// Both frames are in screen coordinates, so their difference is the menu's place in the
	// window's picture: with the window at x = 20, a menu at 760 goes to column 740.
	Paste(&picture, menu, IntRect{0, 0, menu.Width() - 1, menu.Height() - 1},
		menuFrame.LeftTop() - windowFrame.LeftTop());
	// Sends Escape to the menu, so it does not stay open when the alerts need the keys.
	Display().PressKey("\x1b");
	Idle();
	WritePicture(picture, "controls.png");

	// Alerts of every type, side by side.
	struct AlertCase {
		alert_type type;
		const char* title;
		const char* text;
		// Entries that a case leaves out are null, which BAlert takes as no button.
		const char* buttons[3];
	};
	const AlertCase alerts[] = {
		{B_EMPTY_ALERT, "Empty", "An alert without an icon.", {"OK"}},
		{B_INFO_ALERT, "Color Slot", "Which color are you trying to set?", {"One", "Two", "Three"}},
		{B_IDEA_ALERT, "Idea",
			"An idea worth a second line: the text wraps to the width of the alert.",
			{"Later", "Try it"}},
		{B_WARNING_ALERT, "Warning", "Something may not be what you expect.", {"Cancel", "Go on"}},
		{B_STOP_ALERT, "Problem", "You must select at least one firework type!", {"OK"}},
	};
	Canvas sheet(1200, 260);
	sheet.FillRect(BRect(0, 0, 1199, 259), make_color(120, 120, 120).Pixel());
	float sheetX = 10;
	// Room for two rows in the 260 pixels of the sheet: the first at 10, the second at 150.
	float sheetY = 10;
	for (const AlertCase& a : alerts) {
		std::atomic<bool> answered = false;
		// Go() does not return until the alert is answered, so it runs on its own thread while
		// this one takes the picture and presses the key.
		std::thread asking([&] {
			(new BAlert(a.title, a.text, a.buttons[0], a.buttons[1], a.buttons[2], B_WIDTH_AS_USUAL,
				 a.type))
				->Go();
			// Set before the change is announced, so that a wait woken by it already sees the new
			// value.
			answered = true;
			Activity::Changed();
		});
		// An alert that closes before it is seen sets `answered`, which ends the wait; the result
		// is then null instead of the test hanging.
		BWindow* alert = WaitForWindow(a.title, [&] { return answered.load(); });
		ASSERT_NE(alert, nullptr);
		// Has to be taken before Enter closes the alert.
		const Canvas pixels = Display().Pixels(alert);
		// Starts a new row when the alert would pass the right edge of the sheet.
		if (sheetX + pixels.Width() > sheet.Width()) {
			sheetX = 10;
			sheetY += 140;
		}
		Paste(&sheet, pixels, IntRect{0, 0, pixels.Width() - 1, pixels.Height() - 1},
			BPoint(sheetX, sheetY));
		sheetX += pixels.Width() + 10;
		// Enter answers the alert, which lets Go() return and the thread finish.
		Display().PressKey("\n");
		// The thread uses `a` and `answered` by reference, so it must end before this round of the
		// loop does.
		asking.join();
	}
	WritePicture(sheet, "alerts.png");

	// Both together, for the documentation.
	Canvas gallery(picture.Width(), picture.Height() + sheet.Height());
	// The controls go on top and the alerts right below. The gallery is as wide as the picture,
	// and Paste crops whatever part of the sheet is wider.
	Paste(&gallery, picture, IntRect{0, 0, picture.Width() - 1, picture.Height() - 1},
		BPoint(0, 0));
	Paste(&gallery, sheet, IntRect{0, 0, sheet.Width() - 1, sheet.Height() - 1},
		BPoint(0, picture.Height()));
	WritePicture(gallery, "gallery.png");
}

}  // namespace

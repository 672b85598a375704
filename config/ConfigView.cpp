#include "config/ConfigView.h"

#include "config/CSlider.h"
#include "config/PanelDialog.h"
#include "config/StoreLooper.h"
#include "settings/Settings.h"
#include "settings/SettingsWatcher.h"

#include <app/Message.h>
#include <app/Messenger.h>
#include <interface/Alert.h>
#include <interface/Box.h>
#include <interface/Button.h>
#include <interface/CheckBox.h>
#include <interface/ColorControl.h>
#include <interface/ControlLook.h>
#include <interface/MenuField.h>
#include <interface/MenuItem.h>
#include <interface/PopUpMenu.h>
#include <interface/StringView.h>
#include <interface/TextControl.h>
#include <interface/Window.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

namespace {

// Codes of the messages that controls on the panel and in the dialogs send to this view. They must
// differ from each other, as MessageReceived tells them apart by this value alone.
constexpr uint32 kColorSelect = four_cc("fwcl");
constexpr uint32 kUseRandom = four_cc("fwrn");
constexpr uint32 kNumFireWorksChanged = four_cc("fchg");
constexpr uint32 kColorModeChanged = four_cc("comd");
constexpr uint32 kShowOptions = four_cc("ochg");
constexpr uint32 kColorPicked = four_cc("coch");
constexpr uint32 kColorOk = four_cc("cook");
constexpr uint32 kColorCancel = four_cc("coca");
constexpr uint32 kOptionsOk = four_cc("opok");
constexpr uint32 kOptionsCancel = four_cc("opca");
constexpr uint32 kOptionsDefaults = four_cc("opdf");
// From the watch on the settings file.
constexpr uint32 kStoredChanged = four_cc("fwsc");

constexpr uint32 kFollowLeftTop = B_FOLLOW_LEFT | B_FOLLOW_TOP;
constexpr uint32 kControlFlags = B_WILL_DRAW | B_NAVIGABLE;
constexpr rgb_color kRandomColor = make_color(0, 0, 0, 255);

// Indexed by slot - 1: the swatch (also the drop and drag area) and the colour a slot takes when
// its "Random" box is unchecked.
constexpr BRect kSwatches[3] = {BRect(105, 30, 145, 55), BRect(105, 60, 145, 85),
	BRect(105, 90, 145, 115)};
constexpr rgb_color kFixedColors[3] = {make_color(203, 0, 51, 255), make_color(255, 255, 255, 255),
	make_color(0, 51, 203, 255)};

// The gravity menu's items and the gravities they stand for.
constexpr struct {
	const char* label;
	// Compared with == wherever an item is marked or checked, so a stored gravity of 1.5 matches
	// no item.
	double value;
} kGravities[3] = {{"Low", 0.5}, {"Normal", 1.0}, {"High", 2.0}};

BMessage* MakeMessage(uint32 what, const char* field, int8 value)
{
	BMessage* message = new BMessage(what);
	message->AddInt8(field, value);
	return message;
}

// A missing field reads as 0.
int8 FindInt8OrZero(const BMessage* message, const char* field)
{
	// Slot 0 is unknown to FindSlot, so a message without its "colornum" changes no colour, while
	// a missing "colormode" reads as the first mode.
	int8 value = 0;
	message->FindInt8(field, &value);
	return value;
}

bool IsRandom(rgb_color color)
{
	// Alpha is left out, so black counts as random whatever its fourth byte holds.
	return color.red == 0 && color.green == 0 && color.blue == 0;
}

// The colour a drag or drop carries; a field shorter than a colour carries none.
bool FindDraggedColor(const BMessage* message, rgb_color* color)
{
	const void* data = nullptr;
	ssize_t size = 0;
	if (message->FindData("RGBColor", B_RGB_COLOR_TYPE, &data, &size) != B_OK
		|| size < ssize_t(sizeof(rgb_color)))
		return false;
	// Copied out because the data belongs to the message, while callers keep the colour longer, as
	// MouseMoved does in dragColor.
	std::memcpy(color, data, sizeof(rgb_color));
	return true;
}

// The slot whose swatch holds the point, edges included; 0 for none.
uint8 SwatchAt(BPoint where)
{
	// The swatches lie 5 apart (30 to 55, 60 to 85, 90 to 115 down the view), so a point is in one
	// at most; one at a height of 57 falls between two and gives 0.
	for (uint8 slot = 1; slot <= 3; slot++) {
		if (kSwatches[slot - 1].Contains(where))
			return slot;
	}
	return 0;
}

// Reads a number the way a 32-bit strtoul does: white space, a sign, digits up to the first
// non-digit; no digits give 0, a minus negates in unsigned arithmetic, too large a number gives
// the largest value.
uint32 ParseUnsigned(const char* text)
{
	// The cast matters: isspace and isdigit are undefined for a negative char, which a byte of
	// non-ASCII text can be.
	while (std::isspace(static_cast<unsigned char>(*text)))
		text++;
	const bool negative = *text == '-';
	if (*text == '-' || *text == '+')
		text++;
	// 64 bits leave room for one digit too many: the value is at most 4294967295 before each step,
	// so ten times that plus 9 still fits and the check below sees it.
	uint64 value = 0;
	for (; std::isdigit(static_cast<unsigned char>(*text)); text++) {
		value = value * 10 + uint64(*text - '0');
		if (value > UINT32_MAX)
			return UINT32_MAX;
	}
	// "-1" gives 4294967295, the low 32 bits of 0 - 1; "12 frames" gives 12.
	return negative ? uint32(0 - value) : uint32(value);
}

// The dialogs run in threads of their own, so the window is locked around the call.
void BringForward(BWindow* window)
{
	window->Lock();
	window->Activate();
	window->Unlock();
}

// The picker's view and its controls, as ColorSelect builds them for `slot`.
struct PickerControls {
	BView* view;
	BButton* cancel;
	BButton* ok;
	BColorControl* colorControl;
};

PickerControls NewPickerControls(BRect bounds, int slot)
{
	PickerControls picker;
	picker.view = new BView(bounds, "ColorView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	picker.view->SetViewColor(ControlLook::panel);
	picker.cancel = new BButton(BRect(100, 100, 160, 125), "Cancel", "Cancel",
		MakeMessage(kColorCancel, "colornum", int8(slot)), kFollowLeftTop, kControlFlags);
	picker.view->AddChild(picker.cancel);
	picker.ok = new BButton(BRect(165, 100, 225, 125), "OK", "OK",
		MakeMessage(kColorOk, "colornum", int8(slot)), kFollowLeftTop, kControlFlags);
	picker.view->AddChild(picker.ok);
	picker.colorControl = new BColorControl(BPoint(5, 5), B_CELLS_32x8, 10, "ColorChoose",
		MakeMessage(kColorPicked, "colornum", int8(slot)), true);
	picker.view->AddChild(picker.colorControl);
	return picker;
}

// The options dialog's view and the controls of it that the panel keeps, as ShowOptionsDialog
// builds them from the panel's settings (all but the gravity, which it marks itself).
struct OptionsControls {
	BView* view;
	BCheckBox* kinds[4];  // Standard, Swirlie, Massive ("Starburst"), Multi ("Two Stage")
	CSlider* updateSpeed;
	BMenuField* gravityField;
	BMenuItem* gravityItems[3];
	BTextControl* clearScreen;
	BButton* buttons[3];  // Cancel, OK, Defaults
};

OptionsControls NewOptionsControls(BRect bounds, const ConfigView& panel)
{
	OptionsControls options;
	options.view = new BView(bounds, "OptionsView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	options.view->SetViewColor(ControlLook::panel);

	BBox* box = new BBox(BRect(5, 5, 175, 80), "FireworkTypes", kFollowLeftTop,
		B_WILL_DRAW | B_FRAME_EVENTS, B_FANCY_BORDER);
	box->SetLabel("Firework Types");
	options.view->AddChild(box);

	struct KindBox {
		const char* name;
		const char* label;
		BRect frame;
		bool on;
	};
	const KindBox kinds[4] = {
		{"Standard", "Standard", BRect(5, 15, 75, 35), panel.standard},
		{"Swirlie", "Swirlie", BRect(5, 45, 75, 65), panel.swirlie},
		{"Massive", "Starburst", BRect(80, 15, 150, 35), panel.massive},
		{"Multi", "Two Stage", BRect(80, 45, 155, 65), panel.multi},
	};
	for (size_t i = 0; i < std::size(kinds); i++) {
		options.kinds[i] = new BCheckBox(kinds[i].frame, kinds[i].name, kinds[i].label, nullptr,
			kFollowLeftTop, kControlFlags);
		options.kinds[i]->SetValue(kinds[i].on ? 1 : 0);
		box->AddChild(options.kinds[i]);
	}

	options.updateSpeed = new CSlider(BRect(5, 95, 200, 125), "updateSpeed",
		"Update Delay(Speed):", nullptr, 1, 100, B_TRIANGLE_THUMB);
	options.updateSpeed->SetHashMarkCount(25);
	options.updateSpeed->SetLimitLabels("Faster", "Slower");
	options.updateSpeed->SetValue(int32(panel.updatespeed / 1000));
	options.view->AddChild(options.updateSpeed);

	BPopUpMenu* gravityMenu = new BPopUpMenu("GravityPopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	for (size_t i = 0; i < std::size(kGravities); i++) {
		options.gravityItems[i] = new BMenuItem(kGravities[i].label, nullptr);
		gravityMenu->AddItem(options.gravityItems[i]);
	}
	options.gravityField = new BMenuField(BRect(5, 155, 200, 180), "GravityMenuField",
		"Gravity:", gravityMenu, kFollowLeftTop, kControlFlags);
	options.gravityField->SetDivider(45);
	options.view->AddChild(options.gravityField);

	options.clearScreen = new BTextControl(BRect(5, 185, 220, 205), "clearScreen",
		"Clear screen after how many frames:", std::to_string(panel.clearscreen).c_str(), nullptr,
		kFollowLeftTop, kControlFlags);
	options.clearScreen->SetDivider(180);
	options.view->AddChild(options.clearScreen);

	struct DialogButton {
		const char* name;
		BRect frame;
		uint32 what;
	};
	const DialogButton buttons[3] = {{"Cancel", BRect(5, 225, 65, 250), kOptionsCancel},
		{"OK", BRect(75, 225, 135, 250), kOptionsOk},
		{"Defaults", BRect(145, 225, 205, 250), kOptionsDefaults}};
	for (size_t i = 0; i < std::size(buttons); i++) {
		options.buttons[i] = new BButton(buttons[i].frame, buttons[i].name, buttons[i].name,
			new BMessage(buttons[i].what), kFollowLeftTop, kControlFlags);
		options.view->AddChild(options.buttons[i]);
	}
	return options;
}

}  // namespace

ConfigView::ConfigView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags)
{
	SetViewColor(ControlLook::panel);

	AddChild(new BStringView(BRect(5, 5, 200, 25), "", "BeVELK v0.8 by the BeVELK team",
		kFollowLeftTop, B_WILL_DRAW));

	BButton** buttons[3] = {&color1Button, &color2Button, &color3Button};
	for (int8 slot = 1; slot <= 3; slot++) {
		const std::string index = std::to_string(slot);
		*buttons[slot - 1] = new BButton(BRect(5, 30, 100, 55).OffsetByCopy(0, 30 * (slot - 1)),
			("Color" + index + "Button").c_str(), ("Color " + index).c_str(),
			MakeMessage(kColorSelect, "colornum", slot), kFollowLeftTop, kControlFlags);
		AddChild(*buttons[slot - 1]);
	}

	BCheckBox** boxes[3] = {&randOne, &randTwo, &randThree};
	const char* boxNames[3] = {"RandOne", "RandTwo", "RandThree"};
	for (int8 slot = 1; slot <= 3; slot++) {
		*boxes[slot - 1] = new BCheckBox(BRect(150, 30, 225, 55).OffsetByCopy(0, 30 * (slot - 1)),
			boxNames[slot - 1], "Random", MakeMessage(kUseRandom, "colornum", slot), kFollowLeftTop,
			kControlFlags);
		AddChild(*boxes[slot - 1]);
	}

	numFireWorksSlider = new CSlider(BRect(5, 125, 200, 155), "numfireworks",
		"Number of Fireworks:", new BMessage(kNumFireWorksChanged), 1, 30, B_TRIANGLE_THUMB);
	numFireWorksSlider->SetHashMarkCount(30);
	numFireWorksSlider->SetLimitLabels("1", "30");
	numFireWorksSlider->SetValue(1);
	AddChild(numFireWorksSlider);

	colorModeMenu = new BPopUpMenu("ColorModePopUpMenu", true, true, B_ITEMS_IN_COLUMN);
	BMenuItem** items[4] = {&multiColorItem, &groupColorItem, &singleColorItem, &mixedItem};
	const char* labels[4] = {"Multi Color(Original)", "Group Color", "Single Color", "Mixed"};
	for (int8 mode = 0; mode < 4; mode++) {
		*items[mode] =
			new BMenuItem(labels[mode], MakeMessage(kColorModeChanged, "colormode", mode));
		(*items[mode])->SetMarked(mode == 0);
		colorModeMenu->AddItem(*items[mode]);
	}
	BMenuField* colorModeField = new BMenuField(BRect(10, 180, 200, 205), "ColorModeMenuField",
		"Color Mode:", colorModeMenu, kFollowLeftTop, kControlFlags);
	colorModeField->SetDivider(65);
	AddChild(colorModeField);

	miscOptionsButton = new BButton(BRect(70, 215, 160, 240), "MiscOptions", "Misc. Options",
		new BMessage(kShowOptions), kFollowLeftTop, kControlFlags);
	AddChild(miscOptionsButton);

	// Our face is wider than the one the layout was drawn for, so some labels are drawn smaller
	// to fit their frames. Like labels take one size on the panel and in both dialogs, the
	// largest at which all of them fit, measured on the dialogs as they are built.
	const PickerControls picker = NewPickerControls(BRect(), 0);
	const std::unique_ptr<BView> pickerView(picker.view);
	const OptionsControls options = NewOptionsControls(BRect(), *this);
	const std::unique_ptr<BView> optionsView(options.view);
	labelSizes.checkBox = ControlLook::SharedLabelSize({randOne, randTwo, randThree,
		options.kinds[0], options.kinds[1], options.kinds[2], options.kinds[3]});
	labelSizes.caption = ControlLook::SharedLabelSize({numFireWorksSlider, colorModeField,
		options.updateSpeed, options.gravityField, options.clearScreen});
	labelSizes.button =
		ControlLook::SharedLabelSize({color1Button, color2Button, color3Button, miscOptionsButton,
			options.buttons[0], options.buttons[1], options.buttons[2], picker.cancel, picker.ok});
	for (BControl* box : {randOne, randTwo, randThree})
		box->SetLabelSize(labelSizes.checkBox);
	for (BControl* caption : std::initializer_list<BControl*>{numFireWorksSlider, colorModeField})
		caption->SetLabelSize(labelSizes.caption);
	for (BControl* button : {color1Button, color2Button, color3Button, miscOptionsButton})
		button->SetLabelSize(labelSizes.button);
}

// SettingsWatcher is a complete type here, as deleting the one held by the unique_ptr requires.
ConfigView::~ConfigView() = default;

void ConfigView::AttachedToWindow()
{
	BControl* controls[] = {color1Button, color2Button, color3Button, randOne, randTwo, randThree,
		numFireWorksSlider, miscOptionsButton};
	for (BControl* control : controls)
		control->SetTarget(this);
	colorModeMenu->SetTargetForItems(this);
	// The saver has handed over what it read from the file.
	base = Current();
	BMessenger self(this);
	watcher = std::make_unique<SettingsWatcher>([self] { self.SendMessage(kStoredChanged); });
	storer = new StoreLooper(self);
	storer->Run();
}

void ConfigView::DetachedFromWindow()
{
	watcher.reset();
	// Waits for a store in hand; one not begun, or changes made since, are stored here.
	storer->Lock();
	storer->Quit();
	storer = nullptr;
	if (storing || storeAgain)
		StoreSettings(Current(), base ? &*base : nullptr);
	storing = storeAgain = false;
}

void ConfigView::Draw(BRect updateRect)
{
	// The highlight is painted first, 3 larger on each side, so that the swatch drawn over it
	// leaves a ring: for slot 1, 102, 27 to 148, 58. The gap of 5 keeps the ring off the next
	// swatch.
	SetHighColor(dragColor);
	if (highlight >= 1 && highlight <= 3)
		FillRoundRect(kSwatches[highlight - 1].InsetByCopy(-3, -3), 3, 3, B_SOLID_HIGH);
	for (int slot = 1; slot <= 3; slot++) {
		// Slots 1 to 3 are always found, so the optional needs no test. The colour is read from
		// the live field, which is how a colour being tried in the picker shows up here.
		SetHighColor(*FindSlot(slot)->color);
		FillRoundRect(kSwatches[slot - 1], 3, 3, B_SOLID_HIGH);
	}
	BView::Draw(updateRect);
}

void ConfigView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (dragMessage == nullptr) {
		highlight = 0;
		return;
	}
	if (!FindDraggedColor(dragMessage, &dragColor))
		return;
	const uint8 over = SwatchAt(where);
	// Redraws only when the drag enters, leaves or changes swatch, not at every movement of the
	// mouse.
	if (over != highlight) {
		highlight = over;
		Invalidate();
	}
}

void ConfigView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kColorSelect:
		ColorSelect(FindInt8OrZero(message, "colornum"));
		break;
	case kUseRandom:
		SetUseRandom(FindInt8OrZero(message, "colornum"));
		break;
	case kNumFireWorksChanged:
		numfireworks = uint32(numFireWorksSlider->Value());
		WritePrefs();
		break;
	case kColorModeChanged:
		color_mode = uint8(FindInt8OrZero(message, "colormode"));
		WritePrefs();
		break;
	case kShowOptions:
		ShowOptionsDialog();
		break;
	case kColorPicked:
		// A picker that is already gone sends nothing worth showing. The control's value may be
		// read from this thread; taking the picker's lock instead would hold the swatch still
		// while the user drags across the control.
		if (colorControl == nullptr)
			break;
		if (std::optional<Slot> slot = FindSlot(FindInt8OrZero(message, "colornum")))
			*slot->color = colorControl->ValueAsColor();
		Invalidate();
		break;
	case kColorOk:
		if (colorWindow == nullptr)
			break;
		colorWindow->Lock();
		if (std::optional<Slot> slot = FindSlot(FindInt8OrZero(message, "colornum")))
			*slot->color = colorControl->ValueAsColor();
		QuitColorWindow();
		Invalidate();
		WritePrefs();
		break;
	case kColorCancel:
		if (colorWindow == nullptr)
			break;
		if (std::optional<Slot> slot = FindSlot(FindInt8OrZero(message, "colornum")))
			*slot->color = *slot->savedColor;
		colorWindow->Lock();
		QuitColorWindow();
		Invalidate();
		break;
	case kOptionsOk:
		if (optionsWindow != nullptr)
			TakeOptions();
		break;
	case kOptionsCancel:
		if (optionsWindow == nullptr)
			break;
		optionsWindow->Lock();
		QuitOptionsWindow();
		Invalidate();
		break;
	case kOptionsDefaults:
		if (optionsWindow != nullptr)
			ResetOptions();
		break;
	case B_PASTE:
		HandleColorDrop(message);
		break;
	case kStoredChanged:
		// A file that went away is no change to follow: reading it would make it anew.
		if (base)
			if (std::optional<Settings> stored = ReadStoredSettings())
				Follow(*stored);
		break;
	case StoreLooper::kStored:
		Stored(message);
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

// Gathers what belongs to one slot. The pointers lead into this view, so writing through `color`
// or `savedColor` changes its fields; a number outside 1 to 3 yields nothing.
std::optional<ConfigView::Slot> ConfigView::FindSlot(int slot)
{
	switch (slot) {
	case 1:
		return Slot{randOne, color1Button, &color_one, &savedColorOne};
	case 2:
		return Slot{randTwo, color2Button, &color_two, &savedColorTwo};
	case 3:
		return Slot{randThree, color3Button, &color_three, &savedColorThree};
	default:
		return std::nullopt;
	}
}

// Keeps the field, the "Random" box and the button in agreement: black ticks the box and disables
// the button, another colour does the reverse. It does not store anything; HandleColorDrop calls
// WritePrefs itself, and Follow brings in values that are already in the file.
void ConfigView::SetColor(int slot, rgb_color color)
{
	if (std::optional<Slot> parts = FindSlot(slot)) {
		*parts->color = color;
		const bool random = IsRandom(color);
		parts->randomBox->SetValue(random ? 1 : 0);
		parts->button->SetEnabled(!random);
	}
	highlight = 0;
	Invalidate();
}

void ConfigView::SetUseRandom(int slot)
{
	if (std::optional<Slot> parts = FindSlot(slot)) {
		// The box has already changed when its message arrives, so its value is the new state.
		// Ticking it sets the slot to black; unticking slot 2 sets it to white from kFixedColors,
		// not to the colour it had earlier.
		const bool random = parts->randomBox->Value() > 0;
		parts->button->SetEnabled(!random);
		*parts->color = random ? kRandomColor : kFixedColors[slot - 1];
	}
	WritePrefs();
	Invalidate();
}

void ConfigView::SetColorMode(int mode)
{
	BMenuItem* items[4] = {multiColorItem, groupColorItem, singleColorItem, mixedItem};
	// The cast turns a negative mode into a large number, so one comparison guards both ends of
	// the array. An unknown mode marks no item, yet the field still takes it.
	if (uint32(mode) <= 3)
		items[mode]->SetMarked(true);
	color_mode = uint8(mode);
}

void ConfigView::SetNumFireWorks(int count)
{
	// The field keeps a count beyond the slider's range: 100 from the file stays 100 while the
	// slider stands at its end, 30. DrawSlider then brings the number beside it up to date.
	numfireworks = uint32(count);
	numFireWorksSlider->SetValue(count);
	numFireWorksSlider->DrawSlider();
}

bool ConfigView::WritePrefs()
{
	if (storer != nullptr) {
		if (storing)
			storeAgain = true;
		else
			storer->Store(Current(), base);
		storing = true;
		return true;
	}
	Settings stored;
	const status_t status = StoreSettings(Current(), base ? &*base : nullptr, &stored);
	if (status == B_OK && base)
		Follow(stored);
	return status == B_OK;
}

void ConfigView::Stored(const BMessage* message)
{
	const StoreLooper::Outcome outcome = StoreLooper::OutcomeOf(message);
	storing = false;
	if (outcome.status == B_OK) {
		Follow(outcome.stored);
		if (storeAgain) {
			storeAgain = false;
			WritePrefs();
		}
		return;
	}
	// What was not stored is not shown as if it were, nor stored later unasked; reading makes no
	// file that is not there.
	storeAgain = false;
	base = Current();
	Follow(ReadStoredSettings().value_or(Settings()));
	ShowStoreFailure(outcome.status);
}

void ConfigView::ShowStoreFailure(status_t status)
{
	// A wait that ends because the program is ending needs no answer.
	if (status == B_INTERRUPTED)
		return;
	const std::string path = SettingsFilePath();
	const std::string text = "The settings could not be stored in "
		+ (path.empty() ? std::string("the settings file") : path) + ": "
		+ DescribeStoreFailure(status) + ".";
	(new BAlert("Settings Not Stored", text.c_str(), "OK", nullptr, nullptr, B_WIDTH_AS_USUAL,
		 B_STOP_ALERT))
		->Go();
}

Settings ConfigView::Current() const
{
	Settings settings;
	settings.numfireworks = numfireworks;
	settings.color_one = color_one;
	settings.color_two = color_two;
	settings.color_three = color_three;
	rgb_color* colors[3] = {&settings.color_one, &settings.color_two, &settings.color_three};
	const rgb_color saved[3] = {savedColorOne, savedColorTwo, savedColorThree};
	// While a picker is open its slot's field holds a preview, so the saved colour goes out in its
	// place: with slot 2 being picked, color_two is reported as savedColorTwo.
	if (pickedSlot != 0)
		*colors[pickedSlot - 1] = saved[pickedSlot - 1];
	settings.gravity = gravity;
	settings.updatespeed = updatespeed;
	settings.clearscreen = clearscreen;
	settings.standard = standard;
	settings.swirlie = swirlie;
	settings.massive = massive;
	settings.multi = multi;
	settings.color_mode = color_mode;
	return settings;
}

// Brings the panel to the merge of the file's settings, those shown and the old `base`. Needs
// `base` to be set. Only controls whose value differs are touched.
void ConfigView::Follow(const Settings& stored)
{
	const Settings shown = Current();
	const Settings now = MergeSettings(stored, shown, *base);
	rgb_color* saved[3] = {&savedColorOne, &savedColorTwo, &savedColorThree};
	rgb_color Settings::*const colors[3] = {&Settings::color_one, &Settings::color_two,
		&Settings::color_three};
	for (int slot = 1; slot <= 3; slot++) {
		// So that Cancel in an open picker goes back to what the file holds now.
		if (*saved[slot - 1] == (*base).*colors[slot - 1])
			*saved[slot - 1] = stored.*colors[slot - 1];
		// For the slot being picked, `shown` holds the saved colour and not the preview, so the
		// preview survives unless the merge brings a different colour.
		if (!(now.*colors[slot - 1] == shown.*colors[slot - 1]))
			SetColor(slot, now.*colors[slot - 1]);
	}
	if (now.numfireworks != shown.numfireworks)
		SetNumFireWorks(int(now.numfireworks));
	if (now.color_mode != shown.color_mode)
		SetColorMode(now.color_mode);
	if (optionsWindow != nullptr)
		FollowInOptions(shown, now);
	gravity = now.gravity;
	updatespeed = now.updatespeed;
	clearscreen = now.clearscreen;
	standard = now.standard;
	swirlie = now.swirlie;
	massive = now.massive;
	multi = now.multi;
	// Replaced last, because the merge and the loop over the slots still compare with the old one.
	base = stored;
}

// The open dialog's controls that still show what they showed take the new values; those the
// user has changed keep theirs.
void ConfigView::FollowInOptions(const Settings& shown, const Settings& now)
{
	optionsWindow->Lock();
	const std::pair<BCheckBox*, bool Settings::*> kinds[4] = {{standardBox, &Settings::standard},
		{swirlieBox, &Settings::swirlie}, {massiveBox, &Settings::massive},
		{multiBox, &Settings::multi}};
	for (const auto& [box, kind] : kinds) {
		if (box->Value() == (shown.*kind ? 1 : 0))
			box->SetValue(now.*kind ? 1 : 0);
	}
	// The slider shows a delay outside its range at its nearest end.
	if (updateSpeedSlider->Value() == std::clamp(int32(shown.updatespeed / 1000), 1, 100))
		updateSpeedSlider->SetValue(int32(now.updatespeed / 1000));
	// The menu counts as untouched only if each item's mark agrees with the gravity shown: for
	// 1.0, "Normal" marked and the other two not. A gravity that is not in the table agrees when
	// no item is marked.
	bool gravityAsShown = true;
	for (size_t i = 0; i < std::size(kGravities); i++)
		gravityAsShown =
			gravityAsShown && gravityItems[i]->IsMarked() == (shown.gravity == kGravities[i].value);
	if (gravityAsShown)
		MarkGravity(now.gravity);
	// Compared as text, so "00" counts as the user's edit even where the setting is 0.
	if (clearScreenText->Text() == std::to_string(shown.clearscreen))
		clearScreenText->SetText(std::to_string(now.clearscreen).c_str());
	optionsWindow->Unlock();
}

void ConfigView::ColorSelect(int slot)
{
	// Two quick clicks can ask twice before the picker takes the input; a second picker would
	// outlive the pointers to it and could never be closed.
	if (colorWindow != nullptr) {
		BringForward(colorWindow);
		return;
	}
	PanelDialog* picker = new PanelDialog(BRect(300, 300, 710, 450), "ColorSelector");
	colorWindow = picker;
	colorWindow->Lock();
	const PickerControls controls = NewPickerControls(colorWindow->Bounds(), slot);
	colorView = controls.view;
	colorWindow->AddChild(colorView);
	for (BButton* button : {controls.cancel, controls.ok}) {
		button->SetLabelSize(labelSizes.button);
		button->SetTarget(this);
	}
	colorControl = controls.colorControl;
	colorControl->SetTarget(this);
	if (std::optional<Slot> parts = FindSlot(slot)) {
		const rgb_color color = *parts->color;
		// Red goes in the top byte and blue in the third: 203, 0, 51 becomes 0xCB003300. The
		// channels are widened to uint32 first, since 203 shifted by 24 does not fit an int.
		colorControl->SetValue(int32(
			(uint32(color.red) << 24) | (uint32(color.green) << 16) | (uint32(color.blue) << 8)));
	}
	picker->SetButtons(controls.ok, controls.cancel);

	savedColorOne = color_one;
	savedColorTwo = color_two;
	savedColorThree = color_three;
	// From here until QuitColorWindow, Current() reports this slot's saved colour, so another
	// change stored meanwhile does not carry the preview into the file.
	pickedSlot = FindSlot(slot) ? slot : 0;
	colorWindow->Unlock();
	colorWindow->Show();
}

void ConfigView::HandleColorDrop(BMessage* message)
{
	rgb_color color;
	if (!FindDraggedColor(message, &color))
		return;
	int slot = SwatchAt(ConvertFromScreen(message->DropPoint()));
	if (slot == 0) {
		slot = (new BAlert("Color Slot", "Which color are you trying to set?", "One", "Two",
					"Three", B_WIDTH_AS_USUAL, B_INFO_ALERT))
				   ->Go()
			+ 1;
	}
	SetColor(slot, color);
	// A drop is stored at once: Cancel in an open picker goes back to it, not to the colour
	// the slot had before.
	if (std::optional<Slot> parts = FindSlot(slot))
		*parts->savedColor = color;
	WritePrefs();
}

// Opens the dialog on the current settings, or brings forward the one already open, since the view
// keeps pointers to a single set of controls.
void ConfigView::ShowOptionsDialog()
{
	if (optionsWindow != nullptr) {
		BringForward(optionsWindow);
		return;
	}
	PanelDialog* dialog = new PanelDialog(BRect(300, 300, 530, 560), "Misc. Options");
	optionsWindow = dialog;
	optionsWindow->Lock();
	const OptionsControls options = NewOptionsControls(optionsWindow->Bounds(), *this);
	optionsView = options.view;
	optionsWindow->AddChild(optionsView);
	standardBox = options.kinds[0];
	swirlieBox = options.kinds[1];
	massiveBox = options.kinds[2];
	multiBox = options.kinds[3];
	updateSpeedSlider = options.updateSpeed;
	std::copy(std::begin(options.gravityItems), std::end(options.gravityItems), gravityItems);
	// Works on the gravityItems members, so they must be copied in first.
	MarkGravity(gravity);
	clearScreenText = options.clearScreen;
	for (BControl* box : options.kinds)
		box->SetLabelSize(labelSizes.checkBox);
	for (BControl* caption : std::initializer_list<BControl*>{options.updateSpeed,
			 options.gravityField, options.clearScreen})
		caption->SetLabelSize(labelSizes.caption);
	for (BButton* button : options.buttons) {
		button->SetLabelSize(labelSizes.button);
		button->SetTarget(this);
	}
	dialog->SetButtons(options.buttons[1], options.buttons[0]);
	optionsWindow->Unlock();
	optionsWindow->Show();
}

// Nothing is taken while no kind is chosen: the dialog stays open for the user to correct.
void ConfigView::TakeOptions()
{
	optionsWindow->Lock();
	if (standardBox->Value() == 0 && swirlieBox->Value() == 0 && massiveBox->Value() == 0
		&& multiBox->Value() == 0) {
		// Unlocked before the alert, whose Go() waits for the user; holding the lock would freeze
		// the dialog for that time.
		optionsWindow->Unlock();
		(new BAlert("Problem", "You must select at least one firework type!", "OK", nullptr,
			 nullptr, B_WIDTH_AS_USUAL, B_STOP_ALERT))
			->Go();
		return;
	}
	standard = standardBox->Value() != 0;
	swirlie = swirlieBox->Value() != 0;
	massive = massiveBox->Value() != 0;
	multi = multiBox->Value() != 0;
	// With no item marked, as for a stored gravity outside the table, the loop leaves the old
	// value in place.
	for (size_t i = 0; i < std::size(kGravities); i++) {
		if (gravityItems[i]->IsMarked())
			gravity = kGravities[i].value;
	}
	updatespeed = uint32(updateSpeedSlider->Value()) * 1000;
	clearscreen = ParseUnsigned(clearScreenText->Text());
	// Comes after the last read, because it clears the control pointers, and before WritePrefs, so
	// that the Follow it leads to finds no open dialog to update.
	QuitOptionsWindow();
	Invalidate();
	WritePrefs();
}

// Only the dialog's controls change; the settings change if the user then presses OK.
void ConfigView::ResetOptions()
{
	optionsWindow->Lock();
	standardBox->SetValue(1);
	swirlieBox->SetValue(1);
	multiBox->SetValue(1);
	massiveBox->SetValue(1);
	updateSpeedSlider->SetValue(50);
	// Gravity alone is taken from a fresh Settings; the other defaults are written out here.
	MarkGravity(Settings().gravity);
	clearScreenText->SetText("0");
	optionsWindow->Unlock();
	Invalidate();
}

// Sets or clears every item, so a value outside the table leaves none marked. The dialog must be
// open, as the items are null otherwise.
void ConfigView::MarkGravity(double value)
{
	for (size_t i = 0; i < std::size(kGravities); i++)
		gravityItems[i]->SetMarked(value == kGravities[i].value);
}

// Both expect the window locked by this thread; quitting it releases the lock.
void ConfigView::QuitColorWindow()
{
	// The controls go with their window, so the pointers are cleared at once; the message handlers
	// and ColorSelect take a null one to mean that no picker is open.
	colorWindow->Quit();
	colorWindow = nullptr;
	colorView = nullptr;
	colorControl = nullptr;
	// Lets Current() report the field itself again.
	pickedSlot = 0;
}

void ConfigView::QuitOptionsWindow()
{
	optionsWindow->Quit();
	// With this null, ShowOptionsDialog builds a new dialog and Follow leaves the controls alone.
	optionsWindow = nullptr;
	optionsView = nullptr;
	standardBox = swirlieBox = massiveBox = multiBox = nullptr;
	updateSpeedSlider = nullptr;
	std::fill(std::begin(gravityItems), std::end(gravityItems), nullptr);
	clearScreenText = nullptr;
}

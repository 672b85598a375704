#pragma once

#include "settings/Settings.h"

#include <interface/View.h>

#include <memory>
#include <optional>

class BButton;
class BCheckBox;
class BColorControl;
class BMenuItem;
class BPopUpMenu;
class BTextControl;
class CSlider;
class SettingsWatcher;
class StoreLooper;

// The saver's settings panel. Every change the user confirms is written to the settings file at
// once; previews and Cancel write nothing. The saver fills the settings through the setters and
// the public members before it adds the panel to the host's view.
//
// Other writers may store settings while the panel is open (bevelk config set, a second panel):
// while it is in a window the panel follows the file, so their changes show in its controls, and
// a store writes back only what was changed on this panel, over what the file holds by then.
class ConfigView : public BView {
public:
	ConfigView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~ConfigView() override;

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	// Slots are 1, 2 and 3; any other number changes no slot.
	void SetColor(int slot, rgb_color color);
	void SetUseRandom(int slot);
	void SetColorMode(int mode);
	void SetNumFireWorks(int count);
	// Stores all twelve settings: those changed on this panel since it was attached, and what the
	// file holds for the others (every setting, on a panel that is in no window). On a panel in no
	// window, false when they could not be stored, and the file is then as it was. On a panel in a
	// window the store runs on a thread of its own, so that a wait for another program's lock
	// holds up neither drawing nor input, and this is true; changes made meanwhile are stored
	// once it ends. A store that fails leaves the file as it was, an alert says why, and the
	// panel shows what the file holds.
	bool WritePrefs();
	void HandleColorDrop(BMessage* message);
	// Each brings the open picker or dialog forward rather than build a second one.
	void ColorSelect(int slot);
	void ShowOptionsDialog();

	uint32 clearscreen = 0;
	uint32 updatespeed = 50000;
	double gravity = 1.0;
	bool standard = true;
	bool multi = true;
	bool swirlie = true;
	bool massive = true;

private:
	// The parts of one colour slot.
	struct Slot {
		BCheckBox* randomBox;
		BButton* button;
		rgb_color* color;
		rgb_color* savedColor;
	};
	// Empty for a slot number outside 1..3.
	std::optional<Slot> FindSlot(int slot);
	void TakeOptions();
	void ResetOptions();
	void QuitColorWindow();
	void QuitOptionsWindow();
	// Marks the gravity menu's item for `value`, if it has one.
	void MarkGravity(double value);
	// The settings as the panel holds them; what an open picker shows in its slot is no change
	// until OK.
	Settings Current() const;
	// Takes what the file now holds for every setting not changed on this panel.
	void Follow(const Settings& stored);
	void FollowInOptions(const Settings& shown, const Settings& now);
	// Takes in how a store on the store looper ended.
	void Stored(const BMessage* message);
	void ShowStoreFailure(status_t status);

	BCheckBox* randOne = nullptr;
	BCheckBox* randTwo = nullptr;
	BCheckBox* randThree = nullptr;
	BCheckBox* standardBox = nullptr;
	BCheckBox* swirlieBox = nullptr;
	BCheckBox* massiveBox = nullptr;
	BCheckBox* multiBox = nullptr;
	BTextControl* clearScreenText = nullptr;
	BColorControl* colorControl = nullptr;
	BPopUpMenu* colorModeMenu = nullptr;
	BMenuItem* multiColorItem = nullptr;
	BMenuItem* groupColorItem = nullptr;
	BMenuItem* singleColorItem = nullptr;
	BMenuItem* mixedItem = nullptr;
	BMenuItem* gravityItems[3] = {};  // Low, Normal, High
	rgb_color color_one = make_color(0, 0, 0, 255);
	rgb_color color_two = make_color(0, 0, 0, 255);
	rgb_color color_three = make_color(0, 0, 0, 255);
	rgb_color savedColorOne = color_one;
	rgb_color savedColorTwo = color_two;
	rgb_color savedColorThree = color_three;
	rgb_color dragColor = make_color(0, 0, 0, 255);
	BButton* color1Button = nullptr;
	BButton* color2Button = nullptr;
	BButton* color3Button = nullptr;
	BButton* miscOptionsButton = nullptr;
	CSlider* numFireWorksSlider = nullptr;
	CSlider* updateSpeedSlider = nullptr;
	BWindow* colorWindow = nullptr;
	BView* colorView = nullptr;
	BWindow* optionsWindow = nullptr;
	BView* optionsView = nullptr;
	// The slot (1, 2 or 3) the open picker shows its colour in; 0 while none is open.
	int pickedSlot = 0;
	// The one size of each kind of label on the panel and in its dialogs.
	struct {
		float checkBox = 0;
		float caption = 0;
		float button = 0;
	} labelSizes;
	uint32 numfireworks = 1;
	uint8 highlight = 0;
	uint8 color_mode = 0;
	// What the file held when the panel last stored or followed it; a setting that differs from it
	// was changed on this panel.
	std::optional<Settings> base;
	std::unique_ptr<SettingsWatcher> watcher;
	StoreLooper* storer = nullptr;  // while the panel is in a window
	bool storing = false;           // a store is on the store looper
	bool storeAgain = false;        // the panel changed since that store began
};

#pragma once

#include <interface/View.h>

#include <optional>

class BButton;
class BCheckBox;
class BColorControl;
class BMenuItem;
class BPopUpMenu;
class BTextControl;
class CSlider;

// The saver's settings panel. Every change the user confirms is written to the settings file at
// once; previews and Cancel write nothing. The saver fills the settings through the setters and
// the public members before it adds the panel to the host's view.
class ConfigView : public BView {
public:
	ConfigView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);

	void MessageReceived(BMessage* message) override;
	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;

	// Slots are 1, 2 and 3; any other number changes no slot.
	void SetColor(int slot, rgb_color color);
	void SetUseRandom(int slot);
	void SetColorMode(int mode);
	void SetNumFireWorks(int count);
	// False when the settings file could not be opened; nothing was written then.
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
	// The slot the open picker shows its colour in; 0 while none is open.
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
};

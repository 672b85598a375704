#pragma once

#include <interface/Control.h>

#include <memory>

class BMenu;
class BMenuItem;

// A label left of the divider and a pop-up button right of it that shows the label of the
// field's item (the marked item's, for a menu that takes its label from the marked item). A
// click on the button, or Space or Down while the field has the focus, opens the menu below
// the button (above it at the bottom of the screen); choosing an item there marks it (radio mode)
// and sends the item's message.
class BMenuField : public BControl {
public:
	// Owns the menu.
	BMenuField(BRect frame, const char* name, const char* label, BMenu* menu,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BMenuField() override;

	void DetachedFromWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MessageReceived(BMessage* message) override;
	void SetEnabled(bool enabled) override;
	BRect LabelFrame() const override;

	// The x where the pop-up button starts.
	virtual void SetDivider(float x);
	float Divider() const { return divider; }
	BMenu* Menu() const;
	// The item that shows the marked label; its submenu is Menu().
	BMenuItem* MenuItem() const { return menuItem.get(); }
	// The pop-up button, in the field's coordinates.
	BRect MenuFrame() const;
	bool IsMenuOpen() const { return menuOpen; }

private:
	void OpenMenu();

	std::unique_ptr<BMenuItem> menuItem;
	float divider = 0;
	bool menuOpen = false;
	bool openedByPress = false;
};

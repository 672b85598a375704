#pragma once

#include <interface/Control.h>

// A push button: pressed on mouse down, invoked on release inside; Space or Enter invokes it
// when it has the focus. The window's default button also answers Enter from anywhere.
class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BButton() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	BRect LabelFrame() const override;

	// Makes this the window's default button (or no longer); remembered until attached.
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const { return isDefault; }

private:
	bool tracking = false;
	bool isDefault = false;
};

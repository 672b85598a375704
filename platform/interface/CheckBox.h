#pragma once

#include <interface/Control.h>

// A box with a label: a click (or Space when focused) toggles the value between B_CONTROL_OFF
// and B_CONTROL_ON and then invokes, so the message arrives after the value changed.
class BCheckBox : public BControl {
public:
	BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BCheckBox() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	BRect LabelFrame() const override;

private:
	BRect BoxFrame() const;
	void Toggle();

	bool tracking = false;
	bool pressed = false;
};

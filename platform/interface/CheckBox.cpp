/*
 * Draws a tick box with its label and toggles the value on a completed click or on Space. While
 * the button is held, `pressed` follows the pointer and changes only the look; the value waits for
 * a release inside. The whole bounds take clicks, label included.
 */
#include <interface/CheckBox.h>

#include <interface/ControlLook.h>

#include <cmath>

namespace {

constexpr float kBoxSize = 13;
constexpr float kLabelGap = 6;

}  // namespace

BCheckBox::BCheckBox(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BCheckBox::~BCheckBox() = default;

void BCheckBox::Draw(BRect updateRect)
{
	const bool enabled = IsEnabled();
	const BRect box = BoxFrame();
	SetHighColor(pressed ? ControlLook::pressedFace
			: enabled    ? ControlLook::field
						 : ControlLook::panel);
	FillRoundRect(box, 2, 2);
	SetHighColor(ControlLook::BorderColor(enabled));
	StrokeRoundRect(box, 2, 2);
	if (Value() != B_CONTROL_OFF) {
		// A tick two pixels thick, from the left middle down and up to the top right.
		SetHighColor(enabled ? ControlLook::text : ControlLook::disabledText);
		for (float dy = 0; dy < 2; dy++) {
			StrokeLine(BPoint(box.left + 3, box.top + 6 + dy),
				BPoint(box.left + 5, box.top + 8 + dy));
			StrokeLine(BPoint(box.left + 5, box.top + 8 + dy),
				BPoint(box.left + 9, box.top + 3 + dy));
		}
	}
	if (IsFocus())
		ControlLook::DrawFocusRing(this, box.InsetByCopy(-2, -2), 3);
	DrawLabel();
}

BRect BCheckBox::LabelFrame() const
{
	const BRect bounds = Bounds();
	return BRect(BoxFrame().right + kLabelGap, bounds.top, bounds.right, bounds.bottom);
}

BRect BCheckBox::BoxFrame() const
{
	const BRect bounds = Bounds();
	// The 1 is there because edges are inclusive, and the floor keeps the box on whole pixels:
	// bounds from 0 to 19 give 3.5, so the box runs from 3 to 15.
	const float top = std::floor((bounds.top + bounds.bottom + 1 - kBoxSize) / 2);
	return BRect(bounds.left + 2, top, bounds.left + 2 + kBoxSize - 1, top + kBoxSize - 1);
}

void BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetMouseEventMask(B_POINTER_EVENTS);
	tracking = true;
	pressed = true;
	Invalidate();
}

void BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// Redraws only when the pointer crosses the edge of the bounds.
	if (!tracking || pressed == Bounds().Contains(where))
		return;
	pressed = !pressed;
	Invalidate();
}

void BCheckBox::MouseUp(BPoint where)
{
	if (!tracking)
		return;
	tracking = false;
	// The pressed look ends on any release, and before Toggle invokes.
	pressed = false;
	Invalidate();
	if (Bounds().Contains(where))
		Toggle();
}

void BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && bytes[0] == B_SPACE) {
		Toggle();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BCheckBox::Toggle()
{
	// Any value other than B_CONTROL_OFF counts as on, as it does for the tick in Draw.
	SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
	Invoke();
}

#include <interface/Button.h>

#include <interface/ControlLook.h>
#include <interface/Window.h>

BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags)
{
}

BButton::~BButton() = default;

void BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	// Calls the window directly, because MakeDefault would return early with isDefault already
	// set.
	if (isDefault)
		Window()->SetDefaultButton(this);
}

void BButton::Draw(BRect updateRect)
{
	const BRect bounds = Bounds();
	const bool enabled = IsEnabled();
	// The default button wears a dark outer ring; the face sits inside it either way, so that
	// making a button the default does not move its label.
	if (isDefault && enabled) {
		SetHighColor(ControlLook::text);
		StrokeRoundRect(bounds, 4, 4);
	}
	const BRect face = bounds.InsetByCopy(1, 1);
	ControlLook::DrawButtonFace(this, face, enabled, Value() == B_CONTROL_ON);
	if (IsFocus())
		ControlLook::DrawFocusRing(this, face.InsetByCopy(1, 1), 2);
	DrawLabel(B_ALIGN_CENTER);
}

namespace {

constexpr float kLabelInset = 7;

}  // namespace

BRect BButton::LabelFrame() const
{
	// Inside the face, which sits inside the default button's ring, with air on either side
	// that a label never fills: one that touches the border reads as cut off.
	return Bounds().InsetByCopy(kLabelInset, 1);
}

void BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	SetMouseEventMask(B_POINTER_EVENTS);
	tracking = true;
	SetValue(B_CONTROL_ON);
}

void BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (tracking)
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void BButton::MouseUp(BPoint where)
{
	if (!tracking)
		return;
	tracking = false;
	// The value is off again before Invoke runs.
	SetValue(B_CONTROL_OFF);
	if (Bounds().Contains(where))
		Invoke();
}

void BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (IsEnabled() && numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

void BButton::MakeDefault(bool newDefault)
{
	if (isDefault == newDefault)
		return;
	// Set before the window is told, so a call back into MakeDefault with the same value ends at
	// the check above.
	isDefault = newDefault;
	// Clears the window's default only while it is still this button, so another one that took
	// over keeps the role.
	if (BWindow* window = Window()) {
		if (newDefault)
			window->SetDefaultButton(this);
		else if (window->DefaultButton() == this)
			window->SetDefaultButton(nullptr);
	}
	Invalidate();
}

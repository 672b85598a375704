/*
 * Holds the state controls share and invalidates the view as it changes. The value is atomic but
 * unordered, so it guards no other data. LabelFont() and DrawLabel() pass the same frame and size
 * to ControlLook, so the font reported is the one painted.
 */
#include <interface/Control.h>

#include <app/Message.h>
#include <interface/ControlLook.h>
#include <interface/Window.h>

BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
	uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message), label(label ? label : "")
{
}

BControl::~BControl() = default;

void BControl::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BControl::MakeFocus(bool focus)
{
	if (focus && !enabled)
		return;
	BView::MakeFocus(focus);
	Invalidate();
}

void BControl::SetLabel(const char* newLabel)
{
	label = newLabel ? newLabel : "";
	Invalidate();
}

BRect BControl::LabelFrame() const
{
	return Bounds();
}

void BControl::SetLabelSize(float size)
{
	labelSize = size;
	Invalidate();
}

BFont BControl::LabelFont() const
{
	return ControlLook::FittingFont(this, Label(), LabelFrame().Width() + 1, labelSize);
}

void BControl::DrawLabel(alignment align)
{
	ControlLook::DrawLabel(this, Label(), LabelFrame(), IsEnabled(), align, labelSize);
}

void BControl::SetValue(int32 newValue)
{
	if (value.exchange(newValue, std::memory_order_relaxed) != newValue)
		Invalidate();
}

void BControl::SetEnabled(bool newEnabled)
{
	// Without this return a second SetEnabled(false) would read the flag already cleared and
	// forget that the control was navigable.
	if (enabled == newEnabled)
		return;
	// Keyboard navigation skips disabled controls; give back the flag they had.
	if (!newEnabled) {
		navigable = (Flags() & B_NAVIGABLE) != 0;
		SetFlags(Flags() & ~B_NAVIGABLE);
		if (IsFocus())
			MakeFocus(false);
	} else if (navigable) {
		SetFlags(Flags() | B_NAVIGABLE);
	}
	enabled = newEnabled;
	Invalidate();
}

BLooper* BControl::DefaultTarget() const
{
	return Window();
}

void BControl::AddInvokeFields(BMessage* copy) const
{
	// The cast pins the pointer to the BControl; its BInvoker base, whose address the inherited
	// version sends, may lie elsewhere in the object.
	copy->AddPointer("source", static_cast<const BControl*>(this));
	copy->AddInt32("be:value", Value());
}

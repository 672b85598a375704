/*
 * Shows a string through ControlLook's label drawing and redraws when the text or alignment
 * changes.
 */
#include <interface/StringView.h>

#include <interface/ControlLook.h>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), text(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
	if (Parent() != nullptr) {
		// The parent's colour is known only once the view is attached. A view without a parent
		// keeps its own colours.
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect updateRect)
{
	ControlLook::DrawLabel(this, text.c_str(), Bounds(), true, align);
}

void BStringView::SetText(const char* newText)
{
	const char* replacement = newText ? newText : "";
	// Setting the same text again costs no redraw.
	if (text == replacement)
		return;
	text = replacement;
	Invalidate();
}

void BStringView::SetAlignment(alignment flag)
{
	align = flag;
	Invalidate();
}

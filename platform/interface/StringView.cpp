#include <interface/StringView.h>

#include <interface/ControlLook.h>

#include <cmath>

BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), text(text ? text : "")
{
}

BStringView::~BStringView() = default;

void BStringView::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BStringView::Draw(BRect updateRect)
{
	const BRect bounds = Bounds();
	float x = bounds.left;
	if (align != B_ALIGN_LEFT) {
		const float room = bounds.Width() + 1 - StringWidth(text.c_str());
		x += std::floor(align == B_ALIGN_RIGHT ? room : room / 2);
	}
	SetHighColor(ControlLook::text);
	DrawString(text.c_str(), BPoint(x, ControlLook::CenteredBaseline(this, bounds)));
}

void BStringView::SetText(const char* newText)
{
	const char* replacement = newText ? newText : "";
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

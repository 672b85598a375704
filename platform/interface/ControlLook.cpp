/*
 * Measures and draws the parts that controls have in common, working from the view's own font and
 * bounds. Label drawing and shared sizing both rest on FittingFont(), so a size found by one holds
 * for the other. The drawing functions leave the view's high colour changed; DrawLabel() puts the
 * font back.
 */
#include <interface/ControlLook.h>

#include <interface/Control.h>

#include <algorithm>
#include <cmath>

rgb_color ControlLook::Faded(rgb_color color)
{
	return make_color(uint8((color.red + panel.red) / 2), uint8((color.green + panel.green) / 2),
		uint8((color.blue + panel.blue) / 2), color.alpha);
}

float ControlLook::CenteredBaseline(const BView* view, BRect rect)
{
	font_height height;
	view->GetFontHeight(&height);
	// Centre the ascent and descent, then land on a whole pixel so the text stays crisp.
	const float middle = (rect.top + rect.bottom + 1) / 2;
	// Rows 0 to 19 have their middle at 10; with an ascent of 9 and a descent of 3 the baseline is
	// 10 + 3 = 13.
	return std::floor(middle + (height.ascent - height.descent) / 2);
}

BFont ControlLook::FittingFont(const BView* view, const char* text, float width, float size)
{
	BFont font;
	view->GetFont(&font);
	// A size of 12.5 steps to 11, then 10, then 9, where the loop ends even if the text is still
	// too wide.
	if (size > 0)
		font.SetSize(size);
	// Whole pixel sizes only: they are the crispest.
	while (font.Size() > smallestTextSize && font.StringWidth(text) > width)
		font.SetSize(std::max(smallestTextSize, std::floor(font.Size() - 1)));
	return font;
}

void ControlLook::DrawLabel(BView* view, const char* label, BRect rect, bool enabled,
	alignment align, float size)
{
	if (label == nullptr || label[0] == '\0')
		return;
	BFont saved;
	view->GetFont(&saved);
	const BFont fitting = FittingFont(view, label, rect.Width() + 1, size);
	view->SetFont(&fitting);
	float x = rect.left;
	if (align != B_ALIGN_LEFT) {
		// The room is negative when the text is too wide even at the smallest size; it then starts
		// left of the rectangle.
		const float room = rect.Width() + 1 - fitting.StringWidth(label);
		x += std::floor(align == B_ALIGN_RIGHT ? room : room / 2);
	}
	view->SetHighColor(TextColor(enabled));
	view->DrawString(label, BPoint(x, CenteredBaseline(view, rect)));
	view->SetFont(&saved);
}

void ControlLook::DrawFocusRing(BView* view, BRect rect, float radius)
{
	view->SetHighColor(focus);
	view->StrokeRoundRect(rect, radius, radius);
	view->StrokeRoundRect(rect.InsetByCopy(1, 1), radius > 1 ? radius - 1 : 0,
		radius > 1 ? radius - 1 : 0);
}

void ControlLook::DrawButtonFace(BView* view, BRect rect, bool enabled, bool pressed)
{
	view->SetHighColor(pressed ? pressedFace : enabled ? face : panel);
	view->FillRoundRect(rect, 3, 3);
	view->SetHighColor(BorderColor(enabled));
	view->StrokeRoundRect(rect, 3, 3);
}

float ControlLook::LabelDivider(const BView* view, const char* label)
{
	return label != nullptr && label[0] != '\0' ? std::ceil(view->StringWidth(label) + 6) : 0;
}

BRect ControlLook::FieldFrame(const BView* view, float divider, float air)
{
	const BRect bounds = view->Bounds();
	font_height height;
	view->GetFontHeight(&height);
	const float fieldHeight =
		std::min(bounds.Height() + 1, std::ceil(height.ascent + height.descent) + air);
	// In a view of rows 0 to 29, a field 21 high gets top floor(9 / 2) = 4 and bottom 24.
	const float top = std::floor((bounds.top + bounds.bottom + 1 - fieldHeight) / 2);
	return BRect(std::max(bounds.left, divider), top, bounds.right, top + fieldHeight - 1);
}

BRect ControlLook::FieldLabelFrame(const BView* view, float divider, BRect field)
{
	return BRect(view->Bounds().left, field.top, divider - 4, field.bottom);
}

float ControlLook::SharedLabelSize(std::initializer_list<const BControl*> controls)
{
	float size = 0;
	for (const BControl* control : controls) {
		const float fitting =
			FittingFont(control, control->Label(), control->LabelFrame().Width() + 1).Size();
		// Zero means nothing measured yet; an empty list returns it, which SetLabelSize() takes as
		// the view's font size.
		size = size > 0 ? std::min(size, fitting) : fitting;
	}
	return size;
}

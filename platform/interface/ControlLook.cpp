#include <interface/ControlLook.h>

#include <interface/View.h>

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
	return std::floor(middle + (height.ascent - height.descent) / 2);
}

void ControlLook::DrawLabel(BView* view, const char* label, BRect rect, bool enabled)
{
	if (label == nullptr || label[0] == '\0')
		return;
	view->SetHighColor(TextColor(enabled));
	view->DrawString(label, BPoint(rect.left, CenteredBaseline(view, rect)));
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

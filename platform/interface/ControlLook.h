#pragma once

#include <graphics/Font.h>
#include <graphics/GraphicsDefs.h>
#include <graphics/Rect.h>
#include <interface/InterfaceDefs.h>

#include <initializer_list>

class BControl;
class BView;

// The one look of all controls: flat, in the grey world of the panels (`panel`), with
// dark grey text, subtle borders and a blue focus ring. Disabled controls are drawn lighter.
class ControlLook {
public:
	static constexpr rgb_color panel = make_color(216, 216, 216);
	static constexpr rgb_color text = make_color(40, 40, 40);
	static constexpr rgb_color disabledText = make_color(150, 150, 150);
	static constexpr rgb_color border = make_color(140, 140, 140);
	static constexpr rgb_color disabledBorder = make_color(184, 184, 184);
	static constexpr rgb_color face = make_color(236, 236, 236);
	static constexpr rgb_color pressedFace = make_color(190, 190, 190);
	static constexpr rgb_color field = make_color(255, 255, 255);
	static constexpr rgb_color focus = make_color(40, 110, 220);
	static constexpr rgb_color selection = make_color(176, 204, 244);
	static constexpr rgb_color shadow = make_color(160, 160, 160);
	static constexpr rgb_color light = make_color(248, 248, 248);

	static rgb_color TextColor(bool enabled) { return enabled ? text : disabledText; }
	static rgb_color BorderColor(bool enabled) { return enabled ? border : disabledBorder; }
	// `color` faded halfway towards the panel grey, for disabled parts drawn in their own colours.
	static rgb_color Faded(rgb_color color);
	// The size of small print: limit labels, and the like.
	static constexpr float smallTextSize = 10;

	// The baseline that centres one line of the view's font vertically in `rect`.
	static float CenteredBaseline(const BView* view, BRect rect);
	// The view's font at `size` (its own size when 0), or smaller (down to smallestTextSize)
	// when `text` is wider than `width` at that size: layouts made for narrower faces keep their
	// labels whole.
	static BFont FittingFont(const BView* view, const char* text, float width, float size = 0);
	static constexpr float smallestTextSize = 9;
	// A label in the fitting font, aligned in `rect` and centred vertically.
	static void DrawLabel(BView* view, const char* label, BRect rect, bool enabled,
		alignment align = B_ALIGN_LEFT, float size = 0);
	// Like labels that are seen together (the check boxes of a form, the captions of its fields)
	// look alike only at one size: the largest at which every one fits its control's
	// LabelFrame. Give it to each with BControl::SetLabelSize.
	static float SharedLabelSize(std::initializer_list<const BControl*> controls);
	// The ring drawn inside `rect` around a control that has the keyboard focus.
	static void DrawFocusRing(BView* view, BRect rect, float radius);
	// A rounded, bordered face, as on buttons and the menu field's button.
	static void DrawButtonFace(BView* view, BRect rect, bool enabled, bool pressed);

	// Controls with a label left of a divider and a field right of it (BMenuField,
	// BTextControl). The divider that leaves room for the label (0 without one):
	static float LabelDivider(const BView* view, const char* label);
	// The field: right of the divider, one line of the view's font high with `air` pixels
	// more (no taller than the view), centred vertically.
	static BRect FieldFrame(const BView* view, float divider, float air);
	// Where the label goes: left of the divider and level with the field.
	static BRect FieldLabelFrame(const BView* view, float divider, BRect field);
};

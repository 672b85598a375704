/*
 * Draws a frame with an optional label set into its top line. On attaching, the box takes its
 * parent's colour; Draw strokes the border first, then clears a strip of it in that colour and
 * writes the label there. A new label or border invalidates the view so that it is drawn again.
 */
#include <interface/Box.h>

#include <interface/ControlLook.h>

#include <cmath>

namespace {

constexpr float kLabelIndent = 8;
constexpr float kLabelPadding = 3;

}  // namespace

BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags, border_style border)
	: BView(frame, name, resizingMode, flags), border(border)
{
	SetFont(be_bold_font);
}

BBox::~BBox() = default;

void BBox::AttachedToWindow()
{
	if (Parent() != nullptr) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void BBox::Draw(BRect updateRect)
{
	BRect frame = Bounds();
	font_height height;
	GetFontHeight(&height);
	const float lineHeight = std::ceil(height.ascent + height.descent);
	// The top line runs through the middle of the label.
	if (!label.empty())
		frame.top = std::floor(lineHeight / 2);
	if (border == B_FANCY_BORDER) {
		// An etched line: a shadow with a highlight inside it.
		SetHighColor(ControlLook::light);
		// The highlight goes first, so the shadow stays on top where the two outlines cross.
		StrokeRect(BRect(frame.left + 1, frame.top + 1, frame.right, frame.bottom));
		SetHighColor(ControlLook::shadow);
		StrokeRect(BRect(frame.left, frame.top, frame.right - 1, frame.bottom - 1));
	} else if (border == B_PLAIN_BORDER) {
		SetHighColor(ControlLook::border);
		StrokeRect(frame);
	}
	if (label.empty())
		return;
	const float left = Bounds().left + kLabelIndent;
	// Breaks the line behind the label with 3 pixels to spare on each side: a label 40 wide
	// starting at 8 clears from 5 to 51.
	SetHighColor(ViewColor());
	FillRect(BRect(left - kLabelPadding, Bounds().top,
		std::ceil(left + StringWidth(label.c_str()) + kLabelPadding),
		Bounds().top + lineHeight - 1));
	ControlLook::DrawLabel(this, label.c_str(),
		BRect(left, Bounds().top, Bounds().right, Bounds().top + lineHeight - 1), true);
}

void BBox::SetLabel(const char* newLabel)
{
	label = newLabel ? newLabel : "";
	Invalidate();
}

void BBox::SetBorder(border_style newBorder)
{
	border = newBorder;
	Invalidate();
}

#pragma once

#include <interface/View.h>

#include <string>

// A frame around a group of children, which are laid out in the box's coordinates; the label
// sits on the top border line, near its left end.
class BBox : public BView {
public:
	BBox(BRect frame, const char* name = nullptr,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	~BBox() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	// nullptr removes the label.
	virtual void SetLabel(const char* label);
	const char* Label() const { return label.c_str(); }
	virtual void SetBorder(border_style border);
	border_style Border() const { return border; }

private:
	std::string label;
	border_style border;
};

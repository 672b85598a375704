#pragma once

#include <interface/View.h>

#include <string>

// One line of text in the view's font, vertically centred, on its parent's view colour.
class BStringView : public BView {
public:
	BStringView(BRect frame, const char* name, const char* text,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	~BStringView() override;

	void AttachedToWindow() override;
	void Draw(BRect updateRect) override;

	// nullptr is an empty text.
	void SetText(const char* text);
	const char* Text() const { return text.c_str(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return align; }

private:
	std::string text;
	alignment align = B_ALIGN_LEFT;
};

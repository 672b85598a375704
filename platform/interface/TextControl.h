#pragma once

#include <interface/Control.h>

#include <algorithm>
#include <string>

// A label and a one-line text field right of the divider. Typed text (UTF-8) is inserted at
// the caret, replacing the selection; Backspace and Delete remove, Left/Right and Home/End
// move the caret (with Shift they extend the selection); a click places the caret and a drag
// selects; Ctrl+A selects all, Ctrl+C/X/V copy, cut and paste through the clipboard. Enter,
// and losing the focus after an edit, invoke. Text wider than the field is drawn smaller, down
// to the smallest text size, so that it shows whole.
class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
		BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	~BTextControl() override;

	void Draw(BRect updateRect) override;
	void MouseDown(BPoint where) override;
	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
	void MouseUp(BPoint where) override;
	void KeyDown(const char* bytes, int32 numBytes) override;
	void MakeFocus(bool focus = true) override;
	BRect LabelFrame() const override;

	// Puts the caret at the end; does not invoke. nullptr is an empty text. The field holds one
	// line: line breaks and other control characters become spaces, and ill-formed UTF-8 is
	// left out, here as in typed and pasted text.
	virtual void SetText(const char* text);
	const char* Text() const { return text.c_str(); }
	// The x where the field starts; the label is drawn left of it.
	virtual void SetDivider(float x);
	float Divider() const { return divider; }

	// Byte offsets into Text(), moved to the nearest character boundaries at or before them;
	// start == end is a caret.
	void Select(int32 start, int32 end);
	void GetSelection(int32* start, int32* end) const;
	// The field's rectangle in the control's coordinates.
	BRect TextRect() const;

private:
	// Ctrl+A, C, X or V; false for other keys.
	bool CommandKey(int32 key);
	void Replace(const std::string& with);
	void MoveCaret(size_t to, bool extend);
	size_t OffsetAt(float x) const;
	float XOfOffset(size_t offset) const;
	float TextLeft() const;
	float VisibleWidth() const;
	// The view's font, or smaller when that is what it takes for the text to fit the field.
	BFont TextFont() const;
	void ScrollToCaret();
	size_t SelectionStart() const { return std::min(anchor, caret); }
	size_t SelectionEnd() const { return std::max(anchor, caret); }

	std::string text;
	float divider = 0;
	size_t caret = 0;
	size_t anchor = 0;
	float scroll = 0;
	bool selecting = false;
	bool edited = false;
};

/*
 * Edits one line of UTF-8 text, with caret and anchor as byte offsets on character boundaries;
 * when they are equal there is no selection. Typing, deleting, cutting and pasting change the text
 * through Replace, while the mouse and the arrow keys only move the offsets. Drawing and hit
 * testing share XOfOffset, which depends on the fitted font and the scroll, so a change of text is
 * followed by ScrollToCaret. The edited flag remembers changes not yet sent, for the invoke on
 * losing the focus.
 */
#include <interface/TextControl.h>

#include <app/Clipboard.h>
#include <app/Message.h>
#include <interface/ControlLook.h>
#include <interface/Window.h>
#include <support/Utf8.h>

#include <cmath>

namespace {

constexpr float kInset = 4;

bool IsContinuation(uint8 byte)
{
	return (byte & 0xc0) == 0x80;
}

// What may stand in a one-line field: ill-formed bytes are dropped, and line breaks, tabs and
// other control characters become spaces.
std::string OneLine(const std::string& input)
{
	std::string output;
	for (size_t at = 0; at < input.size();) {
		const size_t length = DecodeUtf8(std::string_view(input).substr(at)).length;
		// Skips a single byte, so that decoding picks up again at the next well-formed character.
		if (length == 0) {
			at++;
			continue;
		}
		const uint8 byte = uint8(input[at]);
		if (length == 1 && (byte < 0x20 || byte == 0x7f))
			output += ' ';
		else
			output.append(input, at, length);
		at += length;
	}
	return output;
}

size_t NextBoundary(const std::string& text, size_t at)
{
	if (at >= text.size())
		return text.size();
	do
		at++;
	while (at < text.size() && IsContinuation(uint8(text[at])));
	return at;
}

size_t PreviousBoundary(const std::string& text, size_t at)
{
	if (at == 0)
		return 0;
	do
		at--;
	while (at > 0 && IsContinuation(uint8(text[at])));
	return at;
}

// `at` moved back onto the start of the character it falls in, and into the text.
size_t Boundary(const std::string& text, size_t at)
{
	// The end of the text is a boundary too and is not read. In a text of one two-byte character,
	// offset 1 moves back to 0, and 2 stays.
	at = std::min(at, text.size());
	while (at > 0 && at < text.size() && IsContinuation(uint8(text[at])))
		at--;
	return at;
}

}  // namespace

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
	BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), text(OneLine(text ? text : ""))
{
	divider = ControlLook::LabelDivider(this, Label());
	// The parameter hides the member; the offsets must count the cleaned text, which may be
	// shorter.
	caret = anchor = this->text.size();
}

BTextControl::~BTextControl() = default;

void BTextControl::Draw(BRect updateRect)
{
	const bool enabled = IsEnabled();
	const BRect field = TextRect();
	DrawLabel();
	SetHighColor(enabled ? ControlLook::field : ControlLook::panel);
	FillRect(field);
	const bool focused = IsFocus();
	const float left = TextLeft();
	const float right = field.right - kInset;
	if (focused && caret != anchor) {
		SetHighColor(ControlLook::selection);
		FillRect(BRect(std::max(left, XOfOffset(SelectionStart())), field.top + 2,
			std::min(right, XOfOffset(SelectionEnd()) - 1), field.bottom - 2));
	}
	// Only whole characters inside the field are drawn, so nothing spills over its edges.
	size_t first = 0;
	while (first < text.size() && XOfOffset(first) < left)
		first = NextBoundary(text, first);
	size_t last = first;
	while (last < text.size() && XOfOffset(NextBoundary(text, last)) <= right + 1)
		last = NextBoundary(text, last);
	// The view's font is put back after the text is drawn, because TextFont() fits from it: a
	// shrunken font left in place would become the starting point of later measurements.
	BFont viewFont;
	GetFont(&viewFont);
	const BFont textFont = TextFont();
	SetFont(&textFont);
	SetHighColor(ControlLook::TextColor(enabled));
	DrawString(text.c_str() + first, int32(last - first),
		BPoint(XOfOffset(first), ControlLook::CenteredBaseline(this, field)));
	SetFont(&viewFont);
	if (focused && caret == anchor) {
		const float x = std::round(std::min(XOfOffset(caret), right));
		SetHighColor(ControlLook::text);
		StrokeLine(BPoint(x, field.top + 3), BPoint(x, field.bottom - 3));
	}
	SetHighColor(ControlLook::BorderColor(enabled));
	StrokeRect(field);
	if (focused)
		ControlLook::DrawFocusRing(this, field, 0);
}

void BTextControl::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	if (!IsFocus())
		MakeFocus(true);
	// Must follow MakeFocus, which selects everything; this replaces that selection with a caret
	// at the click. Dragging then moves only the caret, and the anchor stays here.
	caret = anchor = OffsetAt(where.x);
	selecting = true;
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}

void BTextControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!selecting)
		return;
	caret = OffsetAt(where.x);
	ScrollToCaret();
	Invalidate();
}

void BTextControl::MouseUp(BPoint where)
{
	selecting = false;
}

void BTextControl::KeyDown(const char* bytes, int32 numBytes)
{
	if (!IsEnabled() || numBytes <= 0)
		return;
	int32 modifiers = 0;
	// Ctrl+letter may arrive as its control character, which is also what Home and End send;
	// the key's own character, where the message has it, tells them apart.
	int32 key = uint8(bytes[0]);
	const BMessage* message = Window() != nullptr ? Window()->CurrentMessage() : nullptr;
	if (message != nullptr)
		message->FindInt32("modifiers", &modifiers);
	// Without "raw_char", control codes 1 to 26 are turned back into letters: 3 + 96 is 99, 'c'.
	if ((message == nullptr || message->FindInt32("raw_char", &key) != B_OK) && key >= 1
		&& key <= 26)
		key += 'a' - 1;
	const bool command = (modifiers & (B_CONTROL_KEY | B_COMMAND_KEY)) != 0;
	// Tried before the switch below, where the byte of Ctrl+A would be taken for Home.
	if (command && CommandKey(key))
		return;
	const bool shift = (modifiers & B_SHIFT_KEY) != 0;
	if (numBytes == 1) {
		switch (uint8(bytes[0])) {
		case B_BACKSPACE:
			// With nothing selected, the anchor steps over one character to select it, and Replace
			// removes it. Delete does the same forwards.
			if (caret == anchor)
				anchor = PreviousBoundary(text, caret);
			Replace("");
			return;
		case B_DELETE:
			if (caret == anchor)
				anchor = NextBoundary(text, caret);
			Replace("");
			return;
		case B_LEFT_ARROW:
			// Without Shift, a selection collapses to its left end instead of the caret moving one
			// character.
			MoveCaret(caret != anchor && !shift ? SelectionStart() : PreviousBoundary(text, caret),
				shift);
			return;
		case B_RIGHT_ARROW:
			MoveCaret(caret != anchor && !shift ? SelectionEnd() : NextBoundary(text, caret),
				shift);
			return;
		case B_HOME:
			MoveCaret(0, shift);
			return;
		case B_END:
			MoveCaret(text.size(), shift);
			return;
		case B_ENTER:
			// Cleared before invoking, so that losing the focus later does not send the same edit
			// again.
			edited = false;
			Invoke();
			return;
		}
	}
	const std::string typed = OneLine(std::string(bytes, size_t(numBytes)));
	if (typed.empty() || command || uint8(bytes[0]) < 0x20 || uint8(bytes[0]) == 0x7f) {
		// Keys that are no text (Tab, Esc, the other arrows, shortcuts) are for someone else.
		BControl::KeyDown(bytes, numBytes);
		return;
	}
	Replace(typed);
}

void BTextControl::MakeFocus(bool focus)
{
	// The base class is called last, so IsFocus() still gives the old state here, and a view that
	// already has the focus keeps its selection.
	if (focus && !IsFocus()) {
		// Arriving by keyboard selects everything, ready to be typed over.
		anchor = 0;
		caret = text.size();
	} else if (!focus && edited) {
		edited = false;
		Invoke();
	}
	BControl::MakeFocus(focus);
}

void BTextControl::SetText(const char* newText)
{
	text = OneLine(newText ? newText : "");
	caret = anchor = text.size();
	scroll = 0;
	// Text set by the program is no edit by the user, so losing the focus will not invoke for it.
	edited = false;
	ScrollToCaret();
	Invalidate();
}

void BTextControl::SetDivider(float x)
{
	divider = x;
	Invalidate();
}

void BTextControl::Select(int32 start, int32 end)
{
	// Negative offsets become 0 and those past the end become the text's size. A start above the
	// end is kept as given: the caret then stands before the anchor.
	anchor = Boundary(text, size_t(std::max(start, int32(0))));
	caret = Boundary(text, size_t(std::max(end, int32(0))));
	ScrollToCaret();
	Invalidate();
}

void BTextControl::GetSelection(int32* start, int32* end) const
{
	if (start != nullptr)
		*start = int32(SelectionStart());
	if (end != nullptr)
		*end = int32(SelectionEnd());
}

BRect BTextControl::LabelFrame() const
{
	return ControlLook::FieldLabelFrame(this, divider, TextRect());
}

BRect BTextControl::TextRect() const
{
	return ControlLook::FieldFrame(this, divider, 6);
}

bool BTextControl::CommandKey(int32 key)
{
	// Setting bit 0x20 folds capitals onto small letters: 'A' (65) becomes 'a' (97).
	switch (key | 0x20) {
	case 'a':
		anchor = 0;
		caret = text.size();
		Invalidate();
		return true;
	case 'c':
		// With nothing selected the clipboard keeps its content, but the key still counts as
		// handled.
		if (caret != anchor)
			BClipboard::SetText(text.substr(SelectionStart(), SelectionEnd() - SelectionStart()));
		return true;
	case 'x':
		if (caret != anchor) {
			BClipboard::SetText(text.substr(SelectionStart(), SelectionEnd() - SelectionStart()));
			Replace("");
		}
		return true;
	case 'v':
		Replace(OneLine(BClipboard::Text()));
		return true;
	}
	return false;
}

void BTextControl::Replace(const std::string& with)
{
	// Taken before the text changes, as the new caret is counted from it. In "hello" with bytes 1
	// to 3 selected, replacing with "a" gives "halo" and a caret at 2.
	const size_t start = SelectionStart();
	text.replace(start, SelectionEnd() - start, with);
	caret = anchor = start + with.size();
	edited = true;
	ScrollToCaret();
	Invalidate();
}

void BTextControl::MoveCaret(size_t to, bool extend)
{
	caret = to;
	if (!extend)
		anchor = to;
	ScrollToCaret();
	Invalidate();
}

size_t BTextControl::OffsetAt(float x) const
{
	// Tries each character boundary, the end included, and keeps the nearest; a tie keeps the
	// earlier one. With boundaries at x 10, 18 and 26, a click at 15 gives the second and one at
	// 14 the first.
	size_t best = 0;
	for (size_t at = 0;; at = NextBoundary(text, at)) {
		if (std::fabs(XOfOffset(at) - x) < std::fabs(XOfOffset(best) - x))
			best = at;
		if (at >= text.size())
			return best;
	}
}

float BTextControl::XOfOffset(size_t offset) const
{
	return TextLeft() - scroll + TextFont().StringWidth(text.c_str(), int32(offset));
}

float BTextControl::TextLeft() const
{
	return TextRect().left + kInset;
}

float BTextControl::VisibleWidth() const
{
	// At least 1, even when the field is narrower than its two insets.
	return std::max(TextRect().Width() - 2 * kInset, 1.0f);
}

BFont BTextControl::TextFont() const
{
	// Fitted to the whole text, so one typed character can change the size and with it the x of
	// every offset.
	return ControlLook::FittingFont(this, text.c_str(), VisibleWidth());
}

void BTextControl::ScrollToCaret()
{
	const float visible = VisibleWidth();
	const BFont font = TextFont();
	const float caretX = font.StringWidth(text.c_str(), int32(caret));
	const float total = font.StringWidth(text.c_str());
	// Scrolls just far enough to show the caret: with 100 visible, a caret at 130 and a total of
	// 150, scroll goes from 0 to 30. If deleting then leaves a total of 120, the last line pulls
	// it back to 20. Text that fits gives total - visible of 0 or less, so scroll ends at 0.
	if (caretX - scroll > visible)
		scroll = caretX - visible;
	if (caretX < scroll)
		scroll = caretX;
	// No empty room right of the text while some of it is scrolled out on the left.
	scroll = std::max(0.0f, std::min(scroll, total - visible));
}

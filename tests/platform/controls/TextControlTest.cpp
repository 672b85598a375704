#include "ControlsTest.h"

#include <app/Clipboard.h>
#include <interface/TextControl.h>

#include <cstring>
#include <string>

namespace {

constexpr uint32 kEntered = four_cc("entr");

struct Key {
	const char* bytes;
	uint32 modifiers = 0;
};

const Key kLeft{"\x1c"};
const Key kRight{"\x1d"};
const Key kShiftLeft{"\x1c", B_SHIFT_KEY};
const Key kShiftRight{"\x1d", B_SHIFT_KEY};
const Key kHome{"\x01"};
const Key kEnd{"\x04"};
const Key kShiftHome{"\x01", B_SHIFT_KEY};
const Key kBackspace{"\x08"};
const Key kDelete{"\x7f"};

class TextControlTest : public ControlsTest {
protected:
	void SetUp() override
	{
		ControlsTest::SetUp();
		window = NewWindow();
		text = Add(window,
			new BTextControl(BRect(10, 10, 250, 30), "text", "Name:", "", new BMessage(kEntered)));
		text->SetTarget(recorder);
	}

	void Start(const char* initial)
	{
		window->Lock();
		text->SetText(initial);
		window->Unlock();
		Focus(text);
		// Focusing selects all; begin with the caret at the end.
		Type({"\x04"});
	}

	void Type(const Key& key)
	{
		Display().PressKey(key.bytes, key.modifiers);
		Idle();
	}

	std::string Text()
	{
		window->Lock();
		std::string result = text->Text();
		window->Unlock();
		return result;
	}

	std::pair<int32, int32> Selection()
	{
		int32 start, end;
		window->Lock();
		text->GetSelection(&start, &end);
		window->Unlock();
		return {start, end};
	}

	int32 Sent(uint32 what)
	{
		int32 count = 0;
		for (const BMessage& message : recorder->Messages())
			count += message.what == what;
		return count;
	}

	BWindow* window = nullptr;
	BTextControl* text = nullptr;
};

TEST_F(TextControlTest, KeysEditTheText)
{
	struct Case {
		const char* name;
		const char* initial;
		std::vector<Key> keys;
		const char* expected;
		std::pair<int32, int32> selection;
	};
	const Case cases[] = {
		{"typing appends", "", {{"4"}, {"2"}}, "42", {2, 2}},
		{"typing in the middle", "ac", {kLeft, {"b"}}, "abc", {2, 2}},
		{"home then type", "bc", {kHome, {"a"}}, "abc", {1, 1}},
		{"end after home", "ab", {kHome, kEnd, {"c"}}, "abc", {3, 3}},
		{"backspace", "abc", {kBackspace}, "ab", {2, 2}},
		{"backspace at the start", "abc", {kHome, kBackspace}, "abc", {0, 0}},
		{"delete", "abc", {kHome, kDelete}, "bc", {0, 0}},
		{"delete at the end", "abc", {kDelete}, "abc", {3, 3}},
		{"a two-byte character is typed", "caf", {{"é"}}, "café", {5, 5}},
		{"and removed whole", "café", {kBackspace}, "caf", {3, 3}},
		{"the caret steps over it", "é!", {kLeft, kLeft, kDelete}, "!", {0, 0}},
		{"a four-byte character", "", {{"\xf0\x9f\x8e\x86"}, kLeft, {"a"}}, "a\xf0\x9f\x8e\x86",
			{1, 1}},
		{"shift extends the selection", "abcd", {kShiftLeft, kShiftLeft}, "abcd", {2, 4}},
		{"typing replaces it", "abcd", {kShiftLeft, kShiftLeft, {"X"}}, "abX", {3, 3}},
		{"backspace removes it", "abcd", {kShiftHome, kBackspace}, "", {0, 0}},
		{"left collapses it to its start", "abcd", {kShiftLeft, kShiftLeft, kLeft, {"_"}}, "ab_cd",
			{3, 3}},
		{"right collapses it to its end", "abcd", {kHome, kShiftRight, kRight, {"_"}}, "a_bcd",
			{2, 2}},
		{"ill-formed bytes are not taken", "ok", {{"\xff"}, {"\xc3"}}, "ok", {2, 2}},
		{"Tab is not text", "ok", {{"\t"}}, "ok", {2, 2}},
		{"nor is a shortcut", "ok", {{"b", B_CONTROL_KEY}}, "ok", {2, 2}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Start(c.initial);
		for (const Key& key : c.keys)
			Type(key);
		EXPECT_EQ(Text(), c.expected);
		EXPECT_EQ(Selection(), c.selection);
	}
}

TEST_F(TextControlTest, TheClipboardCopiesCutsAndPastes)
{
	Start("hello world");
	Type({"a", B_CONTROL_KEY});
	EXPECT_EQ(Selection(), std::make_pair(0, 11));
	Type({"c", B_CONTROL_KEY});
	EXPECT_EQ(BClipboard::Text(), "hello world");
	EXPECT_EQ(Text(), "hello world");

	// Select "world" and cut it.
	Type(kEnd);
	for (int i = 0; i < 5; i++)
		Type(kShiftLeft);
	Type({"x", B_CONTROL_KEY});
	EXPECT_EQ(BClipboard::Text(), "world");
	EXPECT_EQ(Text(), "hello ");

	Type(kHome);
	Type({"v", B_CONTROL_KEY});
	EXPECT_EQ(Text(), "worldhello ");
	EXPECT_EQ(Selection(), std::make_pair(5, 5));

	// Copying with nothing selected leaves the clipboard alone.
	Type({"c", B_CONTROL_KEY});
	EXPECT_EQ(BClipboard::Text(), "world");

	// A field holds one line: line breaks and tabs arrive as spaces, bad bytes not at all.
	BClipboard::SetText("two\nlines\tand\xff more");
	Start("");
	Type({"v", B_CONTROL_KEY});
	EXPECT_EQ(Text(), "two lines and more");
}

TEST_F(TextControlTest, AClickPlacesTheCaretAndADragSelects)
{
	window->Lock();
	text->SetText("abcdef");
	const BRect field = text->TextRect();
	BFont font;
	text->GetFont(&font);
	// The boundary after "abc", and the one after "abcde".
	const float afterC = field.left + 4 + font.StringWidth("abc");
	const float afterE = field.left + 4 + font.StringWidth("abcde");
	const float y = Middle(field).y;
	window->Unlock();

	Click(text, BPoint(afterC + 1, y));
	EXPECT_EQ(Selection(), std::make_pair(3, 3));
	Type({"_"});
	EXPECT_EQ(Text(), "abc_def");

	Press(text, BPoint(afterC + 1, y));
	MoveTo(text, BPoint(afterE - 1 + font.StringWidth("_"), y));
	Release(text, BPoint(afterE - 1 + font.StringWidth("_"), y));
	EXPECT_EQ(Selection(), std::make_pair(3, 6));

	// Dragging off the field's left end selects to the start.
	Press(text, BPoint(afterC + 1, y));
	Release(text, BPoint(-50, y));
	EXPECT_EQ(Selection(), std::make_pair(0, 3));
}

TEST_F(TextControlTest, EnterAndLeavingAfterAnEditInvoke)
{
	Start("7");
	Type({"5"});
	Type({"\n"});
	EXPECT_EQ(Sent(kEntered), 1);
	// Leaving the field with nothing new sends nothing; after an edit it sends once.
	Focus(Content(window));
	EXPECT_EQ(Sent(kEntered), 1);
	Start("7");
	Type({"0"});
	Focus(Content(window));
	EXPECT_EQ(Sent(kEntered), 2);
	EXPECT_EQ(Text(), "70");
}

TEST_F(TextControlTest, ADisabledFieldTakesNoInput)
{
	Start("fixed");
	window->Lock();
	text->SetEnabled(false);
	window->Unlock();
	Display().TypeText("more");
	Click(text, BPoint(100, 10));
	Idle();
	EXPECT_EQ(Text(), "fixed");
}

TEST_F(TextControlTest, LongTextKeepsTheCaretInTheField)
{
	Start("");
	const std::string longText(200, 'w');
	Display().TypeText(longText.c_str());
	Idle();
	EXPECT_EQ(Text(), longText);
	// The field shows the end of the text, so the caret is drawn inside it: some pixel of the
	// field's right part is text-coloured, and nothing of the text lies left of the field.
	window->Lock();
	const BRect field = text->ConvertToWindow(text->TextRect());
	window->Unlock();
	const Canvas pixels = Display().Pixels(window);
	bool inkNearTheEnd = false;
	for (int32 x = int32(field.right) - 30; x < int32(field.right) - 2; x++) {
		for (int32 y = int32(field.top) + 3; y < int32(field.bottom) - 2; y++)
			inkNearTheEnd |= (pixels.PixelAt(x, y) & 0xff) < 0x80;
	}
	EXPECT_TRUE(inkNearTheEnd);
}

// A text wider than a narrow field is drawn smaller so that all of it shows: as many runs of
// ink across the field as the text has digits (the options dialog's clear-screen field).
TEST_F(TextControlTest, TextWiderThanTheFieldShowsWholeAtASmallerSize)
{
	BTextControl* narrow = Add(window,
		new BTextControl(BRect(10, 50, 225, 70), "narrow",
			"Clear screen after how many frames:", "", nullptr));
	for (const char* digits : {"7", "100", "1000"}) {
		SCOPED_TRACE(digits);
		window->Lock();
		narrow->SetDivider(180);
		narrow->SetText(digits);
		const BRect field = narrow->ConvertToWindow(narrow->TextRect());
		window->Unlock();
		Idle();
		const Canvas pixels = Display().Pixels(window);
		int32 runs = 0;
		bool inRun = false;
		for (int32 x = int32(field.left) + 2; x < int32(field.right) - 1; x++) {
			bool ink = false;
			for (int32 y = int32(field.top) + 2; y < int32(field.bottom) - 1; y++)
				ink |= (pixels.PixelAt(x, y) & 0xff) < 0x80;
			runs += ink && !inRun;
			inRun = ink;
		}
		EXPECT_EQ(runs, int32(std::strlen(digits)));
	}
}

}  // namespace

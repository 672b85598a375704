/*
 * Drives windows and views on a headless display with made-up pointer, key, resize and close
 * input, and checks which hooks ran and which pixels came out. A typical test builds a window,
 * adds its views, shows it, feeds input through the display, waits until it is idle, and then
 * compares the journal or the window's pixels. The wait comes first because windows answer on
 * threads of their own, so a check made earlier could miss lines or see an old frame. For the same
 * reason, state that a window's thread writes is mostly read with that window locked. Views write
 * to a journal that lives on the test's stack, so a window has to be quit before its test returns.
 */
#include "HeadlessApp.h"

#include <app/Activity.h>
#include <app/Message.h>
#include <interface/Button.h>
#include <interface/View.h>
#include <kernel/OS.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A view that records its hooks as text lines ("Draw", "MouseDown 3,4", ...), shared by every
// view of a test so the order across views shows.
struct Journal {
	// Guards lines: window threads add to them while the test's own thread takes them.
	std::mutex mutex;
	std::vector<std::string> lines;

	void Add(std::string line)
	{
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(std::move(line));
	}
	// Leaves the journal empty, so the next check sees just what happened since. Tests also call
	// it and drop the result, to get rid of the lines that showing the window or preparing the
	// pointer left behind.
	std::vector<std::string> Take()
	{
		std::lock_guard<std::mutex> lock(mutex);
		return std::exchange(lines, {});
	}
	// The lines of one view: windows run on threads of their own, so only each window's lines
	// come in a fixed order.
	static std::vector<std::string> Of(const std::vector<std::string>& lines,
		const std::string& view)
	{
		std::vector<std::string> of;
		for (const std::string& line : lines) {
			// The space is part of the comparison, so a name matches as a whole word: "in" would
			// not pick up the lines of "inner".
			if (line.compare(0, view.size() + 1, view + " ") == 0)
				of.push_back(line);
		}
		return of;
	}
};

// The casts cut fractions off towards zero: 5.9 gives 5 and -18.5 gives -18.
std::string Point(BPoint p)
{
	return std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
}

class JournalView : public BView {
public:
	// The journal is borrowed, not owned, and must outlive the view, because Draw and the other
	// hooks write to it until the window is gone.
	JournalView(Journal* journal, BRect frame, const char* name, uint32 flags = B_WILL_DRAW,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP)
		: BView(frame, name, resizingMode, flags), journal(journal)
	{
	}

	// The update rectangle is ignored: a line says that the view was asked to draw, not how much
	// of it. Tests of the drawn area look at pixels instead.
	void Draw(BRect) override { journal->Add(std::string(Name()) + " Draw"); }
	void MouseDown(BPoint where) override
	{
		journal->Add(std::string(Name()) + " MouseDown " + Point(where));
	}
	void MouseUp(BPoint where) override
	{
		journal->Add(std::string(Name()) + " MouseUp " + Point(where));
	}
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		// Indexed by the transit code itself, so the order must stay that of the codes
		// B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW and B_OUTSIDE_VIEW, 0 to 3.
		static const char* const transits[] = {"entered", "inside", "exited", "outside"};
		std::string line =
			std::string(Name()) + " MouseMoved " + Point(where) + " " + transits[transit];
		if (drag != nullptr)
			line += " dragging " + std::to_string(drag->what);
		journal->Add(line);
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		// Built from the count rather than up to a terminating zero. A character of several bytes
		// makes one line: the two bytes c3 a9 arrive in a single call.
		journal->Add(std::string(Name()) + " KeyDown " + std::string(bytes, size_t(numBytes)));
		if (passKeys)
			BView::KeyDown(bytes, numBytes);
	}
	// The line is added before the base class acts. That is why, when the focus moves, the journal
	// has the new view's "focused" ahead of the old view's "unfocused".
	void MakeFocus(bool focus = true) override
	{
		journal->Add(std::string(Name()) + (focus ? " focused" : " unfocused"));
		BView::MakeFocus(focus);
	}
	void MessageReceived(BMessage* message) override
	{
		// Only drops are recorded; other messages go to the base class without a line. The drop
		// point is written as the message gives it, in screen coordinates, while the mouse hooks
		// record the view's own.
		if (!message->WasDropped())
			return BView::MessageReceived(message);
		journal->Add(std::string(Name()) + " dropped " + std::to_string(message->what) + " at "
			+ Point(message->DropPoint()));
	}

	Journal* journal;
	// When false, a key ends at this view. When true, the base class gets it too, and that is what
	// hands a key on to the parent or turns Tab into a change of focus.
	bool passKeys = false;
};

// The window comes back empty and not yet shown, so that the caller can add views first.
BWindow* NewWindow(BRect frame, const char* title, window_feel feel = B_NORMAL_WINDOW_FEEL,
	uint32 flags = 0)
{
	return new BWindow(frame, title, B_TITLED_WINDOW_LOOK, feel, flags);
}

class WindowTest : public HeadlessApp {};

TEST_F(WindowTest, AShownWindowPaintsItsViewsInTheirViewColours)
{
	// Both edges of a BRect belong to it: 100 to 139 is 40 pixels wide and 50 to 79 is 30 high,
	// the size checked below.
	auto* window = new BWindow(BRect(100, 50, 139, 79), "colours", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* back = new BView(BRect(0, 0, 39, 29), "back", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	back->SetViewColor(216, 216, 216);
	auto* inner =
		new BView(BRect(10, 5, 19, 14), "inner", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	inner->SetViewColor(255, 0, 0);
	back->AddChild(inner);
	window->AddChild(back);
	Shown(window);

	Canvas pixels = display->Pixels(window);
	ASSERT_EQ(pixels.Width(), 40);
	ASSERT_EQ(pixels.Height(), 30);
	// The probes sit on both sides of inner's edges: x = 9 is still the parent's and x = 10 is
	// inner's first column, while x = 19 is its last and x = 20 the parent's again.
	EXPECT_EQ(pixels.PixelAt(0, 0), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(9, 5), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(10, 5), 0xff0000u);
	EXPECT_EQ(pixels.PixelAt(19, 14), 0xff0000u);
	EXPECT_EQ(pixels.PixelAt(20, 14), 0xd8d8d8u);
	EXPECT_EQ(pixels.PixelAt(39, 29), 0xd8d8d8u);
	Quit(window);
}

TEST_F(WindowTest, AClickReachesTheDeepestViewInItsOwnCoordinates)
{
	Journal journal;
	auto* window = new BWindow(BRect(200, 100, 299, 199), "clicks", B_TITLED_WINDOW_LOOK,
		B_NORMAL_WINDOW_FEEL, 0);
	auto* outer = new JournalView(&journal, BRect(10, 10, 89, 89), "outer");
	auto* inner = new JournalView(&journal, BRect(20, 20, 39, 39), "inner");
	outer->AddChild(inner);
	window->AddChild(outer);
	Shown(window);
	journal.Take();

	// Window point 35,32 less outer's origin 10,10 and inner's 20,20 gives 5,2 in inner. The next
	// click, at 12,80, is 2,70 in outer and -18,50 in inner, which hears of it only as the pointer
	// leaving.
	display->Click(OnScreen(window, BPoint(35, 32)));
	display->WaitUntilIdle();
	display->Click(OnScreen(window, BPoint(12, 80)));
	display->WaitUntilIdle();
	// Screen point 5,5 is -195,-95 in the window and so -205,-105 in outer. The view is told that
	// the pointer left but gets no button hooks.
	display->Click(BPoint(5, 5));  // outside every window
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"inner MouseMoved 5,2 entered", "inner MouseDown 5,2",
			"inner MouseUp 5,2", "inner MouseMoved -18,50 exited", "outer MouseMoved 2,70 entered",
			"outer MouseDown 2,70", "outer MouseUp 2,70", "outer MouseMoved -205,-105 exited"}));
	Quit(window);
}

TEST_F(WindowTest, InvalidateRedrawsTheViewSoonOnTheWindowsThreadAndOnlyWhatIsInvalid)
{
	Journal journal;
	auto* window = NewWindow(BRect(0, 0, 99, 99), "invalidate");
	auto* left = new JournalView(&journal, BRect(0, 0, 49, 99), "left");
	auto* right = new JournalView(&journal, BRect(50, 0, 99, 99), "right");
	window->AddChild(left);
	window->AddChild(right);
	Shown(window);
	EXPECT_EQ(journal.Take(), (std::vector<std::string>{"left Draw", "right Draw"}));

	// The lock is held across both calls so that the window's thread cannot redraw between them,
	// which would make two Draw lines out of one.
	window->Lock();
	right->Invalidate();
	right->Invalidate(BRect(0, 0, 5, 5));  // one update covers both
	window->Unlock();
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(), (std::vector<std::string>{"right Draw"}));

	window->Lock();
	// The hidden view covered columns 50 to 99 and left ends at 49, so nothing that keeps a
	// journal is uncovered and no Draw line may appear.
	right->Hide();
	window->Unlock();
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(), (std::vector<std::string>{}));
	Quit(window);
}

TEST_F(WindowTest, DrawingIsClippedToTheInvalidAreaAndChildrenDrawAfterTheirParents)
{
	// Paints its whole bounds whatever area it is asked for. If pixels outside the invalid area
	// keep their old colour, it is the clipping that kept them, not the view's restraint.
	class Filler : public BView {
	public:
		Filler(BRect frame, rgb_color color)
			: BView(frame, "filler", B_FOLLOW_NONE, B_WILL_DRAW), color(color)
		{
			// With no view colour to erase with, the pixels seen come from Draw alone.
			SetViewColor(B_TRANSPARENT_COLOR);
		}
		void Draw(BRect) override
		{
			SetHighColor(color);
			FillRect(Bounds());
		}
		rgb_color color;
	};
	auto* window = NewWindow(BRect(0, 0, 19, 19), "clip");
	auto* back = new Filler(BRect(0, 0, 19, 19), make_color(0, 0, 255));
	auto* front = new Filler(BRect(5, 5, 14, 14), make_color(0, 255, 0));
	back->AddChild(front);
	window->AddChild(back);
	Shown(window);
	Canvas before = display->Pixels(window);
	EXPECT_EQ(before.PixelAt(0, 0), 0x0000ffu);
	EXPECT_EQ(before.PixelAt(5, 5), 0x00ff00u);

	window->Lock();
	// The colours change under the lock because Draw reads them on the window's thread. Both views
	// get a new colour but only an 8 by 8 corner is invalidated, so old and new colours show side
	// by side afterwards.
	back->color = make_color(255, 0, 0);
	front->color = make_color(255, 255, 0);
	back->Invalidate(BRect(0, 0, 7, 7));
	window->Unlock();
	display->WaitUntilIdle();
	Canvas after = display->Pixels(window);
	EXPECT_EQ(after.PixelAt(0, 0), 0xff0000u);
	EXPECT_EQ(after.PixelAt(8, 0), 0x0000ffu);  // outside the invalid area
	// Pixel 7,7 is in the invalid area and in front, which starts at 5,5, so both views paint it
	// and the later one shows. Pixel 8,8 is in front too but just outside the area, and stays
	// green.
	EXPECT_EQ(after.PixelAt(7, 7), 0xffff00u);  // the child drew over its parent
	EXPECT_EQ(after.PixelAt(8, 8), 0x00ff00u);
	Quit(window);
}

TEST_F(WindowTest, KeysGoToTheFocusViewAndTabMovesTheFocusInTreeOrder)
{
	Journal journal;
	auto* window = NewWindow(BRect(0, 0, 199, 99), "keys");
	auto* box = new JournalView(&journal, BRect(0, 0, 199, 99), "box");
	auto* first = new JournalView(&journal, BRect(0, 0, 9, 9), "first", B_WILL_DRAW | B_NAVIGABLE);
	auto* skipped = new JournalView(&journal, BRect(10, 0, 19, 9), "skipped", B_WILL_DRAW);
	auto* hidden =
		new JournalView(&journal, BRect(20, 0, 29, 9), "hidden", B_WILL_DRAW | B_NAVIGABLE);
	auto* inner =
		new JournalView(&journal, BRect(30, 0, 39, 9), "inner", B_WILL_DRAW | B_NAVIGABLE);
	auto* last = new JournalView(&journal, BRect(40, 0, 49, 9), "last", B_WILL_DRAW | B_NAVIGABLE);
	for (BView* view : {(BView*)first, (BView*)skipped, (BView*)hidden})
		box->AddChild(view);
	// The navigable inner sits under a view that is not navigable, and its frame lies outside that
	// parent. The focus order follows the tree, so it still comes between first and last.
	skipped->AddChild(inner);
	box->AddChild(last);
	hidden->Hide();
	// Without this, the focus view would swallow Tab and the focus would never leave it. The
	// containers box and skipped keep the default, so a key handed up to them stops there.
	first->passKeys = inner->passKeys = last->passKeys = true;
	window->AddChild(box);
	Shown(window);
	journal.Take();

	struct Step {
		const char* bytes;
		uint32 modifiers;
		std::vector<std::string> expected;
	};
	const std::string tab(1, char(B_TAB));
	// The steps build on each other. The first Tab finds no focus view, so it makes no KeyDown
	// line and focuses first. Later Tabs go first, inner, last and round to first again, passing
	// over skipped and hidden; with Shift the round runs backwards, from first to last.
	const Step steps[] = {
		{"\t", 0, {"first focused"}},
		{"x", 0, {"first KeyDown x", "box KeyDown x"}},
		{"\t", 0, {"first KeyDown " + tab, "inner focused", "first unfocused"}},
		{"\xc3\xa9", 0, {"inner KeyDown \xc3\xa9", "skipped KeyDown \xc3\xa9"}},
		{"\t", 0, {"inner KeyDown " + tab, "last focused", "inner unfocused"}},
		{"\t", 0, {"last KeyDown " + tab, "first focused", "last unfocused"}},
		{"\t", B_SHIFT_KEY, {"first KeyDown " + tab, "last focused", "first unfocused"}},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.bytes);
		display->PressKey(step.bytes, step.modifiers);
		display->WaitUntilIdle();
		EXPECT_EQ(journal.Take(), step.expected);
	}
	window->Lock();
	EXPECT_EQ(window->CurrentFocus(), last);
	EXPECT_TRUE(last->IsFocus());
	window->Unlock();
	Quit(window);
}

TEST_F(WindowTest, KeyMessagesCarryBytesKeyModifiersAndRawChar)
{
	class KeyWindow : public BWindow {
	public:
		KeyWindow()
			: BWindow(BRect(0, 0, 9, 9), "keys", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
		{
		}
		void MessageReceived(BMessage* message) override
		{
			if (message->what == B_KEY_DOWN) {
				message->FindString("bytes", &bytes);
				// FindString gives a pointer into the message, which is gone by the time the test
				// looks, so the test compares this copy.
				bytesCopy = bytes;
				message->FindInt32("modifiers", &modifiers);
				message->FindInt32("raw_char", &rawChar);
				hasKey = message->FindInt32("key", &key) == B_OK;
			}
			BWindow::MessageReceived(message);
		}
		const char* bytes = nullptr;
		std::string bytesCopy;
		int32 modifiers = 0, rawChar = 0, key = 0;
		bool hasKey = false;
	};
	auto* window = Shown(new KeyWindow);
	display->PressKey("A", B_SHIFT_KEY);
	display->WaitUntilIdle();
	window->Lock();
	EXPECT_EQ(window->bytesCopy, "A");
	EXPECT_EQ(window->modifiers, int32(B_SHIFT_KEY));
	// The raw character is the one without modifiers: Shift and A give the bytes "A" but the raw
	// character 'a'.
	EXPECT_EQ(window->rawChar, 'a');
	// Only the presence of the key code is checked, not its value.
	EXPECT_TRUE(window->hasKey);
	window->Unlock();
	Quit(window);
}

TEST_F(WindowTest, TransitCodesFollowThePointerAcrossViewsAndOutOfTheWindow)
{
	Journal journal;
	auto* window = NewWindow(BRect(100, 100, 199, 199), "transit");
	auto* a = new JournalView(&journal, BRect(0, 0, 49, 99), "a");
	auto* b = new JournalView(&journal, BRect(50, 0, 99, 99), "b");
	window->AddChild(a);
	window->AddChild(b);
	Shown(window);
	journal.Take();
	// The moves are sent without a wait between them, yet each one must show up, so none may be
	// merged. Screen point 160,110 is 60,10 in a, which it leaves, and 10,10 in b, which it
	// enters; 300,300 is 150,200 in b.
	for (BPoint p : {BPoint(110, 110), BPoint(120, 110), BPoint(160, 110), BPoint(300, 300)})
		display->MoveMouse(p);
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"a MouseMoved 10,10 entered", "a MouseMoved 20,10 inside",
			"a MouseMoved 60,10 exited", "b MouseMoved 10,10 entered",
			"b MouseMoved 150,200 exited"}));
	Quit(window);
}

TEST_F(WindowTest, AViewThatAsksForPointerEventsKeepsThemOutsideItselfUntilRelease)
{
	class Capturing : public JournalView {
	public:
		using JournalView::JournalView;
		void MouseDown(BPoint where) override
		{
			JournalView::MouseDown(where);
			// Asked for inside MouseDown, the mask holds for this press and ends with the release.
			SetMouseEventMask(B_POINTER_EVENTS);
		}
	};
	Journal journal;
	auto* window = NewWindow(BRect(0, 0, 99, 99), "capture");
	auto* capturing = new Capturing(&journal, BRect(0, 0, 9, 9), "capturing");
	auto* other = new JournalView(&journal, BRect(50, 50, 99, 99), "other");
	window->AddChild(capturing);
	window->AddChild(other);
	Shown(window);
	// Moving in before the press gets the "entered" line out of the way, and the Take below drops
	// it together with the press.
	display->MoveMouse(BPoint(5, 5));
	display->PressMouse(BPoint(5, 5));
	display->WaitUntilIdle();
	journal.Take();
	// The pointer is over other here and outside the window on the next move, but until the
	// release only capturing hears of it, as "outside". After the release the same point 60,60
	// gives the normal pair: exited for the one view, entered at 10,10 for the other.
	display->MoveMouse(BPoint(60, 60));
	display->MoveMouse(BPoint(300, 5));
	display->ReleaseMouse(BPoint(300, 5));
	display->MoveMouse(BPoint(60, 60));
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"capturing MouseMoved 60,60 outside",
			"capturing MouseMoved 300,5 outside", "capturing MouseUp 300,5",
			"capturing MouseMoved 60,60 exited", "other MouseMoved 10,10 entered"}));
	Quit(window);
}

TEST_F(WindowTest, EnterPressesTheDefaultButton)
{
	class Button : public BButton {
	public:
		using BButton::BButton;
	};
	class Target : public BWindow {
	public:
		Target()
			: BWindow(BRect(0, 0, 99, 99), "default", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
		{
		}
		void MessageReceived(BMessage* message) override
		{
			// Counted rather than flagged, so that a button that fires twice for one Enter fails
			// the test.
			if (message->what == four_cc("okay"))
				pressed++;
			else
				BWindow::MessageReceived(message);
		}
		int pressed = 0;
	};
	auto* window = new Target;
	auto* button = new BButton(BRect(10, 10, 60, 30), "ok", "OK", new BMessage(four_cc("okay")));
	window->AddChild(button);
	button->MakeDefault(true);
	EXPECT_EQ(window->DefaultButton(), button);
	Shown(window);
	// The test gives no view the focus, so Enter can reach the button only through its being the
	// window's default.
	const char enter[] = {char(B_ENTER), 0};
	display->PressKey(enter);
	display->WaitUntilIdle();
	window->Lock();
	EXPECT_EQ(window->pressed, 1);
	window->Unlock();
	Quit(window);
}

TEST_F(WindowTest, AModalWindowTakesClicksAndKeysFromTheWindowsBelowIt)
{
	Journal journal;
	auto* panel = NewWindow(BRect(0, 0, 199, 199), "panel");
	auto* panelView = new JournalView(&journal, BRect(0, 0, 199, 199), "panel");
	panel->AddChild(panelView);
	panelView->MakeFocus();
	Shown(panel);
	auto* dialog = NewWindow(BRect(300, 300, 399, 399), "dialog", B_MODAL_APP_WINDOW_FEEL);
	auto* dialogView = new JournalView(&journal, BRect(0, 0, 99, 99), "dialog");
	dialog->AddChild(dialogView);
	dialogView->MakeFocus();
	Shown(dialog);
	journal.Take();

	// Keys go to the dialog, whose view has the focus in the topmost window. The press at 10,10
	// lies over the panel and is dropped, not redirected; the one at 310,310 is 10,10 in the
	// dialog.
	display->PressKey("k");
	display->PressMouse(BPoint(10, 10));
	display->ReleaseMouse(BPoint(10, 10));
	display->PressKey("l");
	display->PressMouse(BPoint(310, 310));
	display->ReleaseMouse(BPoint(310, 310));
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"dialog KeyDown k", "dialog KeyDown l", "dialog MouseDown 10,10",
			"dialog MouseUp 10,10"}));

	// A window opened above the dialog (its menu, its alert) keeps its input.
	auto* menu = NewWindow(BRect(500, 0, 549, 49), "menu");
	auto* menuView = new JournalView(&journal, BRect(0, 0, 49, 49), "menu");
	menu->AddChild(menuView);
	menuView->MakeFocus();
	Shown(menu);
	journal.Take();
	display->PressMouse(BPoint(510, 10));
	display->ReleaseMouse(BPoint(510, 10));
	display->PressKey("m");
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"menu MouseDown 10,10", "menu MouseUp 10,10", "menu KeyDown m"}));
	Quit(menu);

	Quit(dialog);
	// The dialog has to be gone before the next press, or the panel would still be shut off from
	// input.
	display->WaitUntilIdle();
	display->PressMouse(BPoint(10, 10));
	display->ReleaseMouse(BPoint(10, 10));
	display->PressKey("p");
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"panel MouseDown 10,10", "panel MouseUp 10,10",
			"panel KeyDown p"}));
	Quit(panel);
}

// A view that starts a drag of a B_PASTE message when pressed.
class DragSource : public JournalView {
public:
	using JournalView::JournalView;
	void MouseDown(BPoint where) override
	{
		// The base MouseDown is not called, so a press here leaves no line. The journal shows only
		// the message's what code; the colour travels with it but is not checked.
		BMessage drag(B_PASTE);
		rgb_color color = make_color(10, 20, 30);
		drag.AddData("RGBColor", B_RGB_COLOR_TYPE, &color, sizeof(color));
		DragMessage(&drag, Bounds());
	}
};

TEST_F(WindowTest, ADropReachesTheViewUnderThePointerWithTheDropPointOnTheScreen)
{
	Journal journal;
	auto* window = NewWindow(BRect(100, 100, 299, 199), "drag");
	auto* source = new DragSource(&journal, BRect(0, 0, 49, 99), "source");
	auto* target = new JournalView(&journal, BRect(100, 0, 199, 99), "target");
	window->AddChild(source);
	window->AddChild(target);
	Shown(window);
	display->MoveMouse(BPoint(110, 110));
	display->PressMouse(BPoint(110, 110));
	// Waiting lets the window's thread start the drag before the pointer moves on; otherwise the
	// move could arrive without a drag message.
	display->WaitUntilIdle();
	journal.Take();
	// Screen point 250,150 is 150,50 in source and 50,50 in target. The hooks get those view
	// coordinates, while the drop keeps 250,150. The button's release is reported before the drop.
	display->MoveMouse(BPoint(250, 150));
	display->ReleaseMouse(BPoint(250, 150));
	display->WaitUntilIdle();
	const std::string paste = std::to_string(B_PASTE);
	EXPECT_EQ(journal.Take(),
		(std::vector<std::string>{"source MouseMoved 150,50 exited dragging " + paste,
			"target MouseMoved 50,50 entered dragging " + paste, "target MouseUp 50,50",
			"target dropped " + paste + " at 250,150"}));
	// The drag is over: moving on shows no drag message.
	display->MoveMouse(BPoint(251, 150));
	display->WaitUntilIdle();
	EXPECT_EQ(journal.Take(), (std::vector<std::string>{"target MouseMoved 51,50 inside"}));
	Quit(window);
}

TEST_F(WindowTest, AColourDraggedFromAModalPickerDropsOnTheWindowBelow)
{
	Journal journal;
	auto* panel = NewWindow(BRect(0, 0, 199, 199), "panel");
	auto* swatch = new JournalView(&journal, BRect(0, 0, 199, 199), "swatch");
	panel->AddChild(swatch);
	Shown(panel);
	auto* picker = NewWindow(BRect(300, 300, 399, 399), "picker", B_MODAL_APP_WINDOW_FEEL);
	auto* source = new DragSource(&journal, BRect(0, 0, 99, 99), "source");
	picker->AddChild(source);
	Shown(picker);
	display->MoveMouse(BPoint(310, 310));
	display->PressMouse(BPoint(310, 310));
	display->WaitUntilIdle();
	journal.Take();
	// The modal picker would keep an ordinary click from the panel, but a drag passes. In source
	// the point is 50 - 300 and 60 - 300, so -250,-240.
	display->MoveMouse(BPoint(50, 60));
	display->ReleaseMouse(BPoint(50, 60));
	display->WaitUntilIdle();
	const std::string paste = std::to_string(B_PASTE);
	const std::vector<std::string> lines = journal.Take();
	// The views are in two windows with a thread each, so their lines may interleave either way
	// and are compared view by view.
	EXPECT_EQ(Journal::Of(lines, "source"),
		(std::vector<std::string>{"source MouseMoved -250,-240 exited dragging " + paste}));
	EXPECT_EQ(Journal::Of(lines, "swatch"),
		(std::vector<std::string>{"swatch MouseMoved 50,60 entered dragging " + paste,
			"swatch dropped " + paste + " at 50,60"}));
	Quit(picker);
	Quit(panel);
}

TEST_F(WindowTest, AOnePixelWindowDrawsItsPixel)
{
	// Equal edges make one pixel, not an empty window: the rectangle's width is 0 and the canvas
	// is 1 wide.
	auto* window = NewWindow(BRect(5, 5, 5, 5), "dot");
	auto* view = new BView(BRect(0, 0, 0, 0), "dot", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(1, 2, 3);
	window->AddChild(view);
	Shown(window);
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 0, 0));
	Canvas pixels = display->Pixels(window);
	ASSERT_EQ(pixels.Width(), 1);
	ASSERT_EQ(pixels.Height(), 1);
	EXPECT_EQ(pixels.PixelAt(0, 0), 0x010203u);
	Quit(window);
}

TEST_F(WindowTest, AWindowResizedByTheUserRedrawsAtItsNewSize)
{
	class Sized : public BWindow {
	public:
		Sized()
			: BWindow(BRect(0, 0, 39, 19), "sized", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
		{
		}
		// Width and height come as a BRect counts them, one less than the pixels: a window 80 wide
		// reports 79.
		void FrameResized(float width, float height) override { size = BPoint(width, height); }
		BPoint size;
	};
	auto* window = new Sized;
	auto* view = new BView(BRect(0, 0, 39, 19), "fill", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(0, 128, 0);
	window->AddChild(view);
	Shown(window);
	// Grows, shrinks to a single pixel and grows again, so the view has to recover from bounds of
	// width 0. The last corner is probed because it stays unpainted if the view does not follow
	// its window.
	for (auto [width, height] : {std::pair{80, 60}, std::pair{1, 1}, std::pair{30, 200}}) {
		SCOPED_TRACE(width);
		display->ResizeWindow(window, width, height);
		display->WaitUntilIdle();
		Canvas pixels = display->Pixels(window);
		ASSERT_EQ(pixels.Width(), width);
		ASSERT_EQ(pixels.Height(), height);
		EXPECT_EQ(pixels.PixelAt(width - 1, height - 1), 0x008000u);
		window->Lock();
		EXPECT_EQ(window->size, BPoint(width - 1, height - 1));
		EXPECT_EQ(window->Frame(), BRect(0, 0, width - 1, height - 1));
		EXPECT_EQ(view->Bounds(), BRect(0, 0, width - 1, height - 1));
		window->Unlock();
	}
	Quit(window);
}

TEST_F(WindowTest, TheCloseBoxAsksTheWindowToQuitUnlessItHasNone)
{
	class Closing : public BWindow {
	public:
		Closing(uint32 flags, bool* asked)
			: BWindow(BRect(0, 0, 9, 9), "closing", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
				flags),
			  asked(asked)
		{
		}
		bool QuitRequested() override
		{
			*asked = true;
			return true;
		}
		// Points at a variable of the test, since the window that agrees to quit is deleted before
		// the result is read.
		bool* asked;
	};
	bool closableAsked = false, unclosableAsked = false;
	auto* closable = Shown(new Closing(0, &closableAsked));
	auto* unclosable = Shown(new Closing(B_NOT_CLOSABLE, &unclosableAsked));
	const int32 before = app->CountWindows();
	display->RequestClose(closable);
	display->RequestClose(unclosable);
	display->WaitUntilIdle();
	EXPECT_TRUE(closableAsked);
	EXPECT_FALSE(unclosableAsked);
	EXPECT_EQ(app->CountWindows(), before - 1);
	// One window went, so the last index is now before - 2: with two windows earlier, one is left,
	// at index 0. Quit is called for this one alone, as the other has already closed.
	EXPECT_EQ(app->WindowAt(before - 2), unclosable);
	Quit(unclosable);
}

TEST_F(WindowTest, GetMouseSeesThePointerWhileAHookHoldsTheWindow)
{
	auto* window = NewWindow(BRect(100, 100, 199, 199), "mouse");
	auto* view = new BView(BRect(10, 10, 89, 89), "view", B_FOLLOW_NONE, 0);
	window->AddChild(view);
	Shown(window);
	display->MoveMouse(BPoint(150, 160));
	display->PressMouse(BPoint(150, 160), B_SECONDARY_MOUSE_BUTTON);
	display->WaitUntilIdle();
	// The test's thread takes the part of the hook by holding the lock. GetMouse has to answer
	// without the window's thread, which cannot handle messages meanwhile. Screen point 150,160
	// less the window's 100,100 and the view's 10,10 is 40,50.
	window->Lock();
	BPoint where;
	uint32 buttons = 0;
	view->GetMouse(&where, &buttons);
	window->Unlock();
	EXPECT_EQ(where, BPoint(40, 50));
	EXPECT_EQ(buttons, uint32(B_SECONDARY_MOUSE_BUTTON));
	display->ReleaseMouse(BPoint(150, 160));
	display->WaitUntilIdle();
	Quit(window);
}

TEST_F(WindowTest, ADragStartedAfterTheButtonWentUpStillDropsOnce)
{
	Journal journal;
	auto* window = NewWindow(BRect(0, 0, 99, 99), "late drag");
	auto* source = new DragSource(&journal, BRect(0, 0, 99, 99), "source");
	window->AddChild(source);
	Shown(window);
	// The release may be routed before the window's thread gets to start the drag.
	display->PressMouse(BPoint(30, 40));
	display->ReleaseMouse(BPoint(30, 40));
	display->WaitUntilIdle();
	// Which other lines appear depends on whether the drag or the release came first, so only the
	// drop is counted, and it must be there exactly once.
	const std::vector<std::string> lines = journal.Take();
	EXPECT_EQ(std::count(lines.begin(), lines.end(),
				  "source dropped " + std::to_string(B_PASTE) + " at 30,40"),
		1);
	Quit(window);
}

TEST_F(WindowTest, AWindowThreadWaitingForAnotherWindowBlocksOnlyItself)
{
	// The panel's thread opens a second window and waits for its answer, as a synchronous
	// alert does; the application keeps routing input and presenting meanwhile.
	class Answer : public BView {
	public:
		Answer(std::promise<void>* answered)
			: BView(BRect(0, 0, 49, 49), "answer", B_FOLLOW_NONE, B_WILL_DRAW), answered(answered)
		{
			SetViewColor(0, 0, 200);
		}
		// A promise takes one value and throws on a second, so the dialog may be clicked only
		// once. The promise itself is on the stack of the handler that waits for it.
		void MouseDown(BPoint) override { answered->set_value(); }
		std::promise<void>* answered;
	};
	class Panel : public BWindow {
	public:
		Panel()
			: BWindow(BRect(0, 0, 99, 99), "panel", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
		{
		}
		void MessageReceived(BMessage* message) override
		{
			if (message->what != four_cc("askd"))
				return BWindow::MessageReceived(message);
			std::promise<void> answered;
			dialog = new BWindow(BRect(200, 200, 249, 249), "dialog", B_TITLED_WINDOW_LOOK,
				B_MODAL_APP_WINDOW_FEEL, 0);
			dialog->AddChild(new Answer(&answered));
			dialog->Show();
			BLooper::SynchronousWait([&answered] { answered.get_future().wait(); }, [] {});
			// The flag is set before Changed is called, so whoever looks at it after that call
			// finds it true. It is atomic because the test reads it without locking the panel.
			resumed = true;
			Activity::Changed();
		}
		BWindow* dialog = nullptr;
		std::atomic<bool> resumed = false;
	};
	auto* panel = Shown(new Panel);
	panel->PostMessage(four_cc("askd"));
	// This has to return while the panel's handler is still waiting. If a thread in
	// SynchronousWait counted as busy, the test would hang here, as the click that ends the wait
	// comes later.
	display->WaitUntilIdle();
	BWindow* dialog = nullptr;
	// Looked up by title in the application's list, not through the panel's dialog member, which
	// the panel's thread writes.
	for (int32 i = 0; i < app->CountWindows(); i++) {
		if (std::string(app->WindowAt(i)->Title()) == "dialog")
			dialog = app->WindowAt(i);
	}
	ASSERT_NE(dialog, nullptr);
	EXPECT_EQ(display->Pixels(dialog).PixelAt(10, 10), 0x0000c8u);
	// The waiting thread lets go of its window's lock, so that others may draw in it meanwhile.
	ASSERT_EQ(panel->LockWithTimeout(10000000), B_OK);
	panel->Unlock();
	display->Click(BPoint(210, 210));
	Activity::WaitUntil([panel] { return panel->resumed.load(); });
	Quit(dialog);
	Quit(panel);
}

TEST_F(WindowTest, WaitingForQuietWaitsForAWindowThatQuitsItselfToBeGone)
{
	// A module's views must be gone before the module is unloaded.
	class Slow : public BWindow {
	public:
		explicit Slow(bool* gone)
			: BWindow(BRect(0, 0, 9, 9), "slow", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
			  gone(gone)
		{
		}
		~Slow() override
		{
			// The 50 ms pause holds the destructor open, so a WaitUntilIdle that returned as soon
			// as the window agreed to quit would find gone still false.
			snooze(50000);
			*gone = true;
		}
		bool* gone;
	};
	bool gone = false;
	auto* window = Shown(new Slow(&gone));
	display->RequestClose(window);
	display->WaitUntilIdle();
	EXPECT_TRUE(gone);
}

TEST_F(WindowTest, WaitingForQuietEndsOnceTheApplicationHasQuit)
{
	auto* window = NewWindow(BRect(0, 0, 9, 9), "late");
	auto* view = new BView(BRect(0, 0, 9, 9), "late", B_FOLLOW_NONE, B_WILL_DRAW);
	window->AddChild(view);
	Shown(window);
	app->PostMessage(B_QUIT_REQUESTED);
	window->Lock();
	// Done after the quit message is posted, so that an update can still be pending when the
	// application stops.
	view->Invalidate();
	window->Unlock();
	display->WaitUntilIdle();  // returns although nothing presents the frame any more
	Quit(window);
}

}  // namespace

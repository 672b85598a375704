/*
 * Shows a list of items as a pop-up window and acts on the row picked. Open() copies the items
 * into rows for the window, which answers its reply messenger with one kMenuClosed message;
 * Choose() then turns an index into a mark and an invocation. Close() and Release() reach the
 * window by message only, so neither side touches the other's data. Changes to the items or modes
 * made here end in Changed(), which updates the superitem's label and redraws the owner.
 */
#include <interface/Menu.h>

#include <app/Message.h>
#include <interface/ControlLook.h>
#include <interface/MenuItem.h>
#include <interface/Screen.h>
#include <interface/View.h>
#include <interface/Window.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kItemHeight = 20;
constexpr float kBorder = 1;
constexpr float kMarkWidth = 18;
constexpr float kRightPadding = 10;

// Sent to an open menu's window when the press that opened it ends elsewhere.
constexpr uint32 kReleased = 0x5F4D4E52;  // '_MNR'

struct Row {
	std::string label;
	bool marked;
	bool enabled;
};

// Where row `index` lies in an open menu `width` pixels wide, in its window's coordinates.
BRect RowFrame(int32 index, float width)
{
	// Edges are inclusive: in a menu 100 wide, row 1 spans 1 to 98 across and 21 to 40 down.
	return BRect(kBorder, kBorder + index * kItemHeight, width - 1 - kBorder,
		kBorder + (index + 1) * kItemHeight - 1);
}

}  // namespace

// The view of an open menu: its rows, the highlighted one, and the answer it owes.
class BMenu::MenuView : public BView {
public:
	MenuView(BRect frame, std::vector<Row> rows, int32 highlighted, BRect anchor)
		: BView(frame, "_menu_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW),
		  anchor(anchor),
		  rows(std::move(rows)),
		  highlighted(highlighted)
	{
		SetViewColor(ControlLook::field);
	}

	void AttachedToWindow() override
	{
		BView::AttachedToWindow();
		MakeFocus(true);
	}

	void Draw(BRect updateRect) override
	{
		for (int32 i = 0; i < int32(rows.size()); i++) {
			const BRect frame = RowFrame(i);
			// A disabled row can hold the highlight, as the pointer sets it on any row; it is just
			// not painted, and Step() still counts from it.
			if (i == highlighted && rows[i].enabled) {
				SetHighColor(ControlLook::selection);
				FillRect(frame);
			}
			if (rows[i].marked) {
				SetHighColor(ControlLook::TextColor(rows[i].enabled));
				const float middle = std::floor((frame.top + frame.bottom) / 2);
				FillEllipse(BRect(frame.left + 6, middle - 3, frame.left + 12, middle + 3));
			}
			ControlLook::DrawLabel(this, rows[i].label.c_str(),
				BRect(frame.left + kMarkWidth, frame.top, frame.right, frame.bottom),
				rows[i].enabled);
		}
		SetHighColor(ControlLook::border);
		StrokeRect(Bounds());
	}

	void MouseDown(BPoint where) override
	{
		// Keeps pointer events coming while the button is down outside the view, so that a release
		// out there can close the menu.
		SetMouseEventMask(B_POINTER_EVENTS);
		Highlight(RowAt(where));
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override
	{
		Highlight(RowAt(where));
	}

	void MouseUp(BPoint where) override { Release(where); }

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes != 1)
			return;
		switch (bytes[0]) {
		case B_UP_ARROW:
		case B_DOWN_ARROW:
			Step(bytes[0] == B_UP_ARROW ? -1 : 1);
			break;
		case B_ENTER:
		case B_SPACE:
			// The highlight is -1 when the pointer is on no row, which must not be used as an
			// index.
			if (highlighted >= 0 && rows[highlighted].enabled)
				Finish(highlighted);
			break;
		case B_ESCAPE:
			Finish(-1);
			break;
		}
	}

	// Sends the answer once: the chosen row, or -1.
	void Finish(int32 index)
	{
		// Finish() asks the window to quit, and QuitRequested() calls Finish(-1) in turn. Without
		// this flag a choice of row 2 would be followed by a second answer of -1.
		if (finished)
			return;
		finished = true;
		BMessage answer(kMenuClosed);
		answer.AddInt32("index", index);
		reply.SendMessage(&answer);
		Window()->PostMessage(B_QUIT_REQUESTED);
	}

	// A release on an enabled row chooses it; anywhere outside the menu closes it.
	void Release(BPoint where)
	{
		const int32 row = RowAt(where);
		// A release on a disabled row or on the border matches neither branch, so the menu stays
		// open.
		if (row >= 0 && rows[row].enabled)
			Finish(row);
		else if (!Bounds().Contains(where))
			Finish(-1);
	}

	BMessenger reply;
	// What the menu was opened from, in screen coordinates: a click there goes to the owner,
	// which closes the menu itself, so losing the activation to it closes nothing.
	const BRect anchor;

private:
	BRect RowFrame(int32 index) const { return ::RowFrame(index, Bounds().Width() + 1); }

	int32 RowAt(BPoint where) const
	{
		for (int32 i = 0; i < int32(rows.size()); i++) {
			if (RowFrame(i).Contains(where))
				return i;
		}
		return -1;
	}

	void Highlight(int32 index)
	{
		if (index == highlighted)
			return;
		highlighted = index;
		Invalidate();
	}

	// Moves the highlight to the next enabled row that way, if there is one.
	void Step(int32 direction)
	{
		const int32 count = int32(rows.size());
		// With no highlight, Down starts at the first row and Up at the last. From row 1 with row
		// 2 disabled, Down lands on row 3; running off either end leaves the highlight where it
		// was.
		int32 i = highlighted >= 0 ? highlighted + direction : direction > 0 ? 0 : count - 1;
		for (; i >= 0 && i < count; i += direction) {
			if (rows[i].enabled) {
				Highlight(i);
				return;
			}
		}
	}

	std::vector<Row> rows;
	int32 highlighted;
	bool finished = false;
};

// The borderless window of an open menu; closing it in any way answers the menu's owner.
class BMenu::MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame, const char* title, MenuView* view)
		: BWindow(frame, title, B_NO_BORDER_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL,
			B_NOT_MOVABLE | B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE),
		  view(view)
	{
		AddChild(view);
	}

	bool QuitRequested() override
	{
		// Covers closings without a choice; after a choice this does nothing.
		view->Finish(-1);
		return true;
	}

	// A click into another window takes the activation away, and closes the menu.
	void WindowActivated(bool active) override
	{
		if (active)
			return;
		BPoint where;
		// The position comes in the view's coordinates and the anchor is in the screen's, hence
		// the conversion before comparing.
		view->GetMouse(&where, nullptr, false);
		if (!view->anchor.Contains(view->ConvertToScreen(where)))
			view->Finish(-1);
	}

	void MessageReceived(BMessage* message) override
	{
		BPoint screenWhere;
		// The press began in another window, so the point travels in screen coordinates and is
		// converted here.
		if (message->what == kReleased && message->FindPoint("where", &screenWhere) == B_OK)
			view->Release(view->ConvertFromScreen(screenWhere));
		else
			BWindow::MessageReceived(message);
	}

private:
	MenuView* view;
};

BMenu::BMenu(const char* name, menu_layout layout) : name(name ? name : ""), layout(layout) {}

BMenu::~BMenu()
{
	// Close() only sends a request, so the window may still be running while the items are
	// deleted; it reads its own rows, not the items.
	Close();
	for (BMenuItem* item : items)
		delete item;
}

bool BMenu::AddItem(BMenuItem* item)
{
	return AddItem(item, CountItems());
}

bool BMenu::AddItem(BMenuItem* item, int32 index)
{
	// An item belongs to one menu at a time, or two destructors would delete it. An index equal to
	// the count appends.
	if (item == nullptr || item->menu != nullptr || index < 0 || index > CountItems())
		return false;
	items.insert(items.begin() + index, item);
	item->menu = this;
	// In radio mode an item that arrives marked takes the mark from the others.
	if (item->IsMarked())
		ItemMarked(item);
	Changed();
	return true;
}

BMenuItem* BMenu::ItemAt(int32 index) const
{
	return index >= 0 && index < CountItems() ? items[size_t(index)] : nullptr;
}

int32 BMenu::IndexOf(const BMenuItem* item) const
{
	const auto found = std::find(items.begin(), items.end(), item);
	return found == items.end() ? -1 : int32(found - items.begin());
}

BMenuItem* BMenu::FindMarked() const
{
	const auto found = std::find_if(items.begin(), items.end(),
		[](const BMenuItem* item) { return item->IsMarked(); });
	return found == items.end() ? nullptr : *found;
}

void BMenu::SetRadioMode(bool newRadioMode)
{
	radioMode = newRadioMode;
	// If several items are marked when radio mode starts, the first in the list keeps its mark.
	if (BMenuItem* marked = FindMarked())
		ItemMarked(marked);
	Changed();
}

void BMenu::SetLabelFromMarked(bool newLabelFromMarked)
{
	labelFromMarked = newLabelFromMarked;
	Changed();
}

status_t BMenu::SetTargetForItems(BHandler* handler)
{
	for (BMenuItem* item : items) {
		// Stops at the first failure; the items before it keep the new target.
		const status_t result = item->SetTarget(handler);
		if (result != B_OK)
			return result;
	}
	return B_OK;
}

void BMenu::Open(BRect anchor, const BMessenger& reply)
{
	if (window.IsValid())
		return;
	std::vector<Row> rows;
	float widest = 0;
	for (const BMenuItem* item : items) {
		rows.push_back({item->Label(), item->IsMarked(), item->IsEnabled()});
		widest = std::max(widest, be_plain_font->StringWidth(item->Label()));
	}
	// With a widest label of 60.4 and an anchor 80 wide, the menu is 61 + 18 + 10 + 2 = 91 wide.
	const float newWidth =
		std::max(anchor.Width() + 1, std::ceil(widest) + kMarkWidth + kRightPadding + 2 * kBorder);
	width.store(newWidth);
	// An empty menu still gets the height of one row.
	const float height = std::max(int32(rows.size()), int32(1)) * kItemHeight + 2 * kBorder;
	const BRect screen = BScreen().Frame();
	const float screenWidth = screen.Width() + 1;
	const float screenHeight = screen.Height() + 1;
	BPoint where(anchor.left, anchor.bottom + 1);
	// On a screen 600 high, five rows (102) under an anchor at 560 to 579 would end past the
	// bottom, so the menu goes to 560 - 102 = 458. If it fits neither way it stays below.
	if (where.y + height > screenHeight && anchor.top - height >= 0)
		where.y = anchor.top - height;
	where.x = std::max(0.0f, std::min(where.x, screenWidth - newWidth));
	MenuView* view = new MenuView(BRect(0, 0, newWidth - 1, height - 1), std::move(rows),
		IndexOf(FindMarked()), anchor);
	// Must be set before Show(), after which the window may need to answer.
	view->reply = reply;
	MenuWindow* menuWindow = new MenuWindow(
		BRect(where.x, where.y, where.x + newWidth - 1, where.y + height - 1), Name(), view);
	window = BMessenger(menuWindow);
	menuWindow->Show();
}

void BMenu::Close()
{
	if (window.IsValid())
		window.SendMessage(B_QUIT_REQUESTED);
	// Forgetting the window at once lets Open() make a new one while the old is still closing.
	window = BMessenger();
}

void BMenu::Release(BPoint screenWhere)
{
	BMessage released(kReleased);
	released.AddPoint("where", screenWhere);
	window.SendMessage(&released);
}

void BMenu::Choose(int32 index)
{
	BMenuItem* item = ItemAt(index);
	// The index was picked from the rows copied at opening, so it is checked against the items as
	// they are now; -1 finds no item and ends here too.
	if (item == nullptr || !item->IsEnabled())
		return;
	if (radioMode)
		item->SetMarked(true);
	if (item->Message() != nullptr)
		item->Invoke();
}

void BMenu::ItemMarked(BMenuItem* item)
{
	if (!radioMode)
		return;
	for (BMenuItem* other : items) {
		// Clears the others but leaves the given item alone, so callers here pass one that is
		// already marked.
		if (other != item)
			other->marked = false;
	}
}

void BMenu::Changed()
{
	if (superitem != nullptr && labelFromMarked) {
		const BMenuItem* marked = FindMarked();
		superitem->label = marked != nullptr ? marked->Label() : name;
	}
	if (owner != nullptr)
		owner->Invalidate();
}

BRect BMenu::ItemFrame(int32 index) const
{
	// Uses the width of the latest Open(), which is 0 until the menu has first been opened.
	return index < 0 ? BRect() : RowFrame(index, width.load());
}

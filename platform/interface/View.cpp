// The tree, geometry and input half of BView; ViewDrawing.cpp holds the drawing half.
#include <interface/View.h>

#include <app/Message.h>
#include <display/WindowConnection.h>
#include <interface/Window.h>

#include <algorithm>
#include <string_view>

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
	: BHandler(name), frame(frame), resizingMode(resizingMode), flags(flags)
{
}

// Taking the view out of its parent or window first runs the detaching steps for the whole
// subtree, so the window keeps no pointer to it. Called from a destructor, the hooks of this view
// itself resolve to BView's own versions, not to those of a derived class.
BView::~BView()
{
	if (parent != nullptr)
		parent->RemoveChild(this);
	else if (window != nullptr)
		DetachFromWindow();
	// Each child is unlinked before it is deleted, so that its own destructor finds no parent and
	// does not reach back into this list.
	while (!children.empty()) {
		BView* child = children.back();
		RemoveChild(child);
		delete child;
	}
}

void BView::AttachedToWindow() {}
void BView::AllAttached() {}
void BView::DetachedFromWindow() {}
void BView::AllDetached() {}
void BView::Draw(BRect updateRect) {}
void BView::DrawAfterChildren(BRect updateRect) {}
void BView::MouseDown(BPoint where) {}
void BView::MouseUp(BPoint where) {}
void BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) {}
void BView::FrameMoved(BPoint newPosition) {}
void BView::FrameResized(float newWidth, float newHeight) {}
void BView::WindowActivated(bool active) {}

// A key climbs from the focused view through its parents until an override keeps it. Tab is taken
// at the first view that leaves it to this method, so it never reaches the parents from here.
void BView::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && bytes[0] == B_TAB && window != nullptr) {
		window->Navigate();
		return;
	}
	// Keys no view wanted end with the window, which gives Enter to the default button.
	if (parent != nullptr)
		parent->KeyDown(bytes, numBytes);
	else if (window != nullptr)
		window->KeyNotHandled();
}

void BView::KeyUp(const char* bytes, int32 numBytes)
{
	if (parent != nullptr)
		parent->KeyUp(bytes, numBytes);
}

void BView::MakeFocus(bool focus)
{
	if (window != nullptr)
		window->SetFocus(this, focus);
}

void BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}

// The view goes in front of `before` in the child list, which also puts it below that sibling when
// drawn. A null `before`, or one that is not a child here, makes std::find return the end, so the
// view is appended. From then on this view deletes the child.
void BView::AddChild(BView* child, BView* before)
{
	// A view with a window but no parent is the top view of a window, which may not be moved into
	// another tree.
	if (child == nullptr || child->parent != nullptr || child->window != nullptr)
		return;
	// Adding a view to itself or to one of its own descendants would close a loop, and every climb
	// through `parent` would then run forever.
	for (const BView* ancestor = this; ancestor != nullptr; ancestor = ancestor->parent) {
		if (ancestor == child)
			return;
	}
	auto position = std::find(children.begin(), children.end(), before);
	children.insert(position, child);
	child->parent = this;
	child->SetNextHandler(this);
	if (window != nullptr) {
		child->AttachTo(window);
		child->Invalidate();
	}
}

// Unlinks the child without deleting it: the caller owns it afterwards. Returns false, changing
// nothing, for null or for a view that is not a direct child.
bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->parent != this)
		return false;
	// The area is invalidated while the child still has its parent, because the conversion to
	// window coordinates climbs through it.
	if (window != nullptr) {
		if (!child->IsHidden())
			window->InvalidateArea(child->ConvertToWindow(child->Bounds()));
		child->DetachFromWindow();
	}
	std::erase(children, child);
	child->parent = nullptr;
	child->SetNextHandler(nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	return parent != nullptr && parent->RemoveChild(this);
}

// Runs in two passes. The first goes from parent to child, setting the window and calling
// AttachedToWindow; the second calls AllAttached from the leaves up, when every view of the
// subtree already has its window.
void BView::AttachTo(BWindow* newWindow)
{
	auto attach = [newWindow](auto& self, BView* view) -> void {
		view->window = newWindow;
		newWindow->AddHandler(view);
		view->AttachedToWindow();
		for (size_t i = 0; i < view->children.size(); i++)
			self(self, view->children[i]);
	};
	auto allAttached = [](auto& self, BView* view) -> void {
		for (size_t i = 0; i < view->children.size(); i++)
			self(self, view->children[i]);
		view->AllAttached();
	};
	attach(attach, this);
	allAttached(allAttached, this);
}

void BView::DetachFromWindow()
{
	auto detach = [](auto& self, BView* view) -> void {
		view->DetachedFromWindow();
		for (size_t i = 0; i < view->children.size(); i++)
			self(self, view->children[i]);
	};
	// The hook comes before the window is cleared, so AllDetached can still use Window().
	// ViewDetached then drops the window's focus, capture and hover pointers to this view, and
	// both window calls need the pointer that the last step clears.
	auto allDetached = [](auto& self, BView* view) -> void {
		for (size_t i = 0; i < view->children.size(); i++)
			self(self, view->children[i]);
		view->AllDetached();
		view->window->ViewDetached(view);
		view->window->RemoveHandler(view);
		view->window = nullptr;
	};
	detach(detach, this);
	allDetached(allDetached, this);
}

int32 BView::CountChildren() const
{
	return int32(children.size());
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(children.size()))
		return nullptr;
	return children[size_t(index)];
}

BView* BView::NextSibling() const
{
	if (parent == nullptr)
		return nullptr;
	auto self = std::find(parent->children.begin(), parent->children.end(), this);
	return self + 1 < parent->children.end() ? *(self + 1) : nullptr;
}

BView* BView::PreviousSibling() const
{
	if (parent == nullptr)
		return nullptr;
	auto self = std::find(parent->children.begin(), parent->children.end(), this);
	return self > parent->children.begin() ? *(self - 1) : nullptr;
}

// Searches depth first, beginning with this view itself, and returns the first match; nullptr when
// the name is null or not found.
BView* BView::FindView(const char* viewName) const
{
	if (viewName == nullptr)
		return nullptr;
	if (std::string_view(Name()) == viewName)
		return const_cast<BView*>(this);
	for (BView* child : children) {
		if (BView* found = child->FindView(viewName))
			return found;
	}
	return nullptr;
}

BRect BView::Frame() const
{
	return frame;
}

BRect BView::Bounds() const
{
	return BRect(0, 0, frame.Width(), frame.Height());
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

// Both the old and the new place are invalidated, the old one so that what lay beneath is drawn
// again. Children need no change, since their frames are relative to this view.
void BView::MoveTo(float x, float y)
{
	if (x == frame.left && y == frame.top)
		return;
	InvalidateInParent();
	frame.OffsetTo(x, y);
	InvalidateInParent();
	if (flags & B_FRAME_EVENTS)
		FrameMoved(frame.LeftTop());
}

void BView::MoveBy(float dx, float dy)
{
	MoveTo(frame.left + dx, frame.top + dy);
}

// Width and height are distances between edges: a view whose left is 10, resized to a width of 99,
// gets a right edge of 109.
void BView::ResizeTo(float width, float height)
{
	SetFrame(BRect(frame.left, frame.top, frame.left + width, frame.top + height));
}

void BView::ResizeBy(float dw, float dh)
{
	ResizeTo(frame.Width() + dw, frame.Height() + dh);
}

// Every change of size ends here. The differences are taken before the frame is overwritten, and
// the children are adjusted before FrameResized, so that the hook finds them already laid out.
void BView::SetFrame(BRect newFrame)
{
	if (newFrame == frame)
		return;
	const bool moved = newFrame.LeftTop() != frame.LeftTop();
	const float dw = newFrame.Width() - frame.Width();
	const float dh = newFrame.Height() - frame.Height();
	InvalidateInParent();
	frame = newFrame;
	InvalidateInParent();
	if (moved && (flags & B_FRAME_EVENTS))
		FrameMoved(frame.LeftTop());
	if (dw == 0 && dh == 0)
		return;
	for (size_t i = 0; i < children.size(); i++)
		children[i]->ParentResized(dw, dh);
	if (flags & B_FRAME_EVENTS)
		FrameResized(frame.Width(), frame.Height());
}

// The mode holds four bits for each edge: left, top, right and bottom from the highest to the
// lowest. If the parent grows 20 wider, a left rule of 2 with a right rule of 4 stretches the view
// by 20, 4 for both moves it by 20, and 5 for both moves it by 10. SetFrame then carries any
// change of size on to the grandchildren.
void BView::ParentResized(float dw, float dh)
{
	// Each edge names the parent edge it keeps its distance to: left and top ones stay, right
	// and bottom ones move by the whole change, centred ones by half of it.
	auto shift = [](uint32 rule, float delta) {
		switch (rule) {
		case 3:
		case 4:
			return delta;
		case 5:
		case 6:
			return delta / 2;
		default:
			return 0.0f;
		}
	};
	BRect moved = frame;
	moved.left += shift((resizingMode >> 12) & 0xf, dw);
	moved.top += shift((resizingMode >> 8) & 0xf, dh);
	moved.right += shift((resizingMode >> 4) & 0xf, dw);
	moved.bottom += shift(resizingMode & 0xf, dh);
	SetFrame(moved);
}

void BView::InvalidateInParent()
{
	if (window == nullptr || IsHidden())
		return;
	BRect area = parent != nullptr ? parent->ConvertToWindow(frame) : frame;
	window->InvalidateArea(area);
}

BPoint BView::ConvertToParent(BPoint point) const
{
	return point + frame.LeftTop();
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	return point - frame.LeftTop();
}

// Adds up the frame origins on the way to the top. A point (1, 1) in a view at (10, 5), whose
// parent lies at (20, 30) in a top view at (0, 0), becomes (31, 36).
BPoint BView::ConvertToWindow(BPoint point) const
{
	for (const BView* view = this; view != nullptr; view = view->parent)
		point = view->ConvertToParent(point);
	return point;
}

// The conversion only shifts, so subtracting the window position of this view's origin undoes it.
BPoint BView::ConvertFromWindow(BPoint point) const
{
	return point - ConvertToWindow(BPoint());
}

BRect BView::ConvertToWindow(BRect rect) const
{
	const BPoint origin = ConvertToWindow(BPoint());
	return rect.OffsetByCopy(origin.x, origin.y);
}

// Without a window the result stays in the coordinates of the topmost view.
BPoint BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	return window != nullptr ? window->ConvertToScreen(point) : point;
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	return ConvertFromWindow(window != nullptr ? window->ConvertFromScreen(point) : point);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	const BPoint origin = ConvertToScreen(BPoint());
	return rect.OffsetByCopy(origin.x, origin.y);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	const BPoint origin = ConvertToScreen(BPoint());
	return rect.OffsetByCopy(-origin.x, -origin.y);
}

// Invalidates before setting the flag, because InvalidateInParent does nothing for a hidden view;
// Show() has the opposite order for the same reason.
void BView::Hide()
{
	if (hidden)
		return;
	InvalidateInParent();
	hidden = true;
}

void BView::Show()
{
	if (!hidden)
		return;
	hidden = false;
	InvalidateInParent();
}

// A view counts as hidden when it or any ancestor is; whether the window itself is shown plays no
// part.
bool BView::IsHidden() const
{
	for (const BView* view = this; view != nullptr; view = view->parent) {
		if (view->hidden)
			return true;
	}
	return false;
}

bool BView::IsFocus() const
{
	return window != nullptr && window->CurrentFocus() == this;
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

void BView::Invalidate(BRect rect)
{
	if (window != nullptr && !IsHidden())
		window->InvalidateArea(ConvertToWindow(rect & Bounds()));
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	// The pointer as the display knows it now, so that a loop that tracks the mouse inside a
	// hook sees it move although the window's queue is not being read.
	BPoint screen;
	uint32 pressed = 0;
	if (window != nullptr)
		window->Connection().GetPointer(&screen, &pressed);
	if (location != nullptr)
		*location = ConvertFromScreen(screen);
	if (buttons != nullptr)
		*buttons = pressed;
}

// The request succeeds only while a mouse button is down, because SetCapture refuses otherwise. A
// mask without B_POINTER_EVENTS changes nothing and returns B_OK.
status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (window == nullptr)
		return B_NO_INIT;
	if ((mask & B_POINTER_EVENTS) == 0)
		return B_OK;
	return window->SetCapture(this) ? B_OK : B_ERROR;
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	if (message == nullptr || window == nullptr)
		return;
	window->Connection().StartDrag(*message);
}

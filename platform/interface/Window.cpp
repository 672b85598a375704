/*
 * Runs a window as a looper: messages for the window arrive in DispatchMessage, which turns input
 * into calls on the views and size changes into a new canvas and layout. Drawing is deferred:
 * InvalidateArea gathers a dirty rectangle and posts one update message, and Update later walks
 * the view tree, draws the dirty part on the canvas and presents it through the connection. The
 * shared data sits in State, whose plain view pointers are cleared by ViewDetached when a view
 * leaves the tree. The connection must exist before the bounds or the canvas can be worked out,
 * and closing it comes before the views are torn down.
 */
#include <interface/Window.h>

#include <app/Message.h>
#include <app/WindowRegistry.h>
#include <display/WindowConnection.h>
#include <graphics/Canvas.h>
#include <interface/Button.h>
#include <interface/DeviceMap.h>
#include <interface/Screen.h>
#include <interface/View.h>
#include <kernel/OS.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Asks the window's thread to draw what is invalid.
constexpr uint32 kUpdateMessage = 0x5F555044;  // '_UPD'

// Whole pixels of a frame or bounds rectangle; at least one.
int32 PixelCount(float extent)
{
	// Extents are inclusive, so a width of 99 covers pixels 0 to 99 and gives 100; a width of 99.7
	// also gives 100. The cap keeps the conversion to int32 in range: the largest result is 65536.
	return std::isfinite(extent) && extent >= 0 ? int32(std::min(extent, 65535.0f)) + 1 : 1;
}

// What the display needs to know of a window's look, feel and flags.
WindowStyle StyleOf(window_look look, window_feel feel, uint32 flags)
{
	WindowStyle style;
	style.modal = feel == B_MODAL_APP_WINDOW_FEEL;
	style.closable = (flags & B_NOT_CLOSABLE) == 0;
	style.resizable = (flags & B_NOT_RESIZABLE) == 0;
	style.bordered = look != B_NO_BORDER_WINDOW_LOOK;
	return style;
}

}  // namespace

// Owned by the window and deleted last in its destructor. The view and button pointers other than
// `top` are borrowed from the tree, so ViewDetached has to clear them before a view goes away.
struct BWindow::State {
	std::unique_ptr<WindowConnection> connection;
	BView* top = nullptr;
	// The logical size, and the canvas of `scale` times as many pixels each way.
	int32 width = 1;
	int32 height = 1;
	int32 scale = 1;
	Canvas canvas;
	window_look look;
	window_feel feel;
	uint32 flags;
	// Starts true so that the first Show does not return early.
	bool hidden = true;
	// Set by the first Show and not cleared again, so that Run is called once however often the
	// window is hidden and shown.
	bool running = false;
	bool active = false;
	bool fullScreen = false;
	std::optional<BRect> fullScreenArea;  // none: the whole screen
	// Shown for the first time and not moved since: the window manager's placement, which may
	// add a frame of its own, is still to come.
	bool placing = false;
	BView* focus = nullptr;
	// While set, this view gets the mouse moves and releases wherever the pointer is; it ends when
	// no button is down.
	BView* capture = nullptr;
	BView* hover = nullptr;  // the view the pointer was last over
	BButton* defaultButton = nullptr;
	uint32 buttons = 0;
	// One rectangle around everything that waits to be drawn, in window coordinates; an invalid
	// rectangle means there is nothing to draw.
	BRect invalid;
	// True from the posting of an update message until Update starts, so at most one is in the
	// queue.
	bool updatePosted = false;
};

BWindow::BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
	uint32 workspace)
	: BLooper(title), state(new State)
{
	const int32 width = PixelCount(frame.Width());
	const int32 height = PixelCount(frame.Height());
	if (!std::isfinite(frame.left) || !std::isfinite(frame.top))
		frame.left = frame.top = 0;
	// Rebuilds the frame from whole pixel counts: a left of 10 and a width of 100 pixels give a
	// right edge of 109.
	frame =
		BRect(frame.left, frame.top, frame.left + float(width - 1), frame.top + float(height - 1));
	state->look = look;
	state->feel = feel;
	state->flags = flags;
	state->connection = std::make_unique<WindowConnection>(BMessenger(this), frame, title,
		StyleOf(look, feel, flags));
	// The size must be stored before Bounds is called for the top view, since Bounds works from
	// these two numbers and the connection's pixel scale.
	state->width = width;
	state->height = height;
	state->scale = state->connection->DeviceScale();
	state->connection->FitCanvas(state->canvas, width * state->scale, height * state->scale);
	WindowRegistry::Add(this, BMessenger(this));
	// The top view paints nothing of its own: a window shows only what its views draw.
	state->top = new BView(Bounds(), "", B_FOLLOW_ALL_SIDES, 0);
	state->top->SetViewColor(B_TRANSPARENT_COLOR);
	state->top->SetNextHandler(this);
	state->top->AttachTo(this);
}

BWindow::~BWindow()
{
	WindowRegistry::Remove(this);
	state->connection->Close();
	// Detach while the state still exists: views that leave a window call back into it, and
	// ViewDetached reads the state.
	state->top->DetachFromWindow();
	delete state->top;
	delete state;
}

// Placement comes first, then the invalidation, then the owner, and the window appears after all
// of these. Run comes last, so the looper starts with everything above in place; the update
// message posted before it waits in the queue.
void BWindow::Show()
{
	if (!state->hidden)
		return;
	state->hidden = false;
	if (state->fullScreen || state->connection->FillsScreen())
		CoverScreen();
	KeepOnScreen();
	// True on the first Show alone, because `running` is set further down. The first
	// B_WINDOW_MOVED then checks the position once more.
	state->placing = !state->running;
	// Update throws its area away while the window is hidden, so the whole window has to be marked
	// again here.
	InvalidateArea(Bounds());
	if (state->feel == B_MODAL_APP_WINDOW_FEEL)
		AttachToOwner();
	state->connection->SetShown(true);
	if (!state->running) {
		state->running = true;
		Run();
	}
}

void BWindow::Hide()
{
	if (state->hidden)
		return;
	state->hidden = true;
	state->connection->SetShown(false);
}

bool BWindow::IsHidden() const
{
	return state->hidden;
}

void BWindow::Quit()
{
	// Off the screen at once, although the looper may end only after the message in hand.
	WindowRegistry::Remove(this);
	state->connection->Close();
	BLooper::Quit();
}

bool BWindow::QuitRequested()
{
	return true;
}

// Messages addressed to the window itself are handled here when they concern input, drawing or the
// frame. The rest, and those for other handlers, take the looper's usual way.
void BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (handler == this) {
		switch (message->what) {
		case B_MOUSE_DOWN:
		case B_MOUSE_UP:
		case B_MOUSE_MOVED:
			HandleMouse(message);
			return;
		case B_KEY_DOWN:
		case B_KEY_UP:
			HandleKey(message);
			return;
		case kDropMessage:
			HandleDrop(message);
			return;
		case kUpdateMessage:
			Update();
			return;
		case B_WINDOW_MOVED: {
			// The flag is cleared before KeepOnScreen, so the further move it may cause is not
			// corrected again.
			if (state->placing) {
				state->placing = false;
				KeepOnScreen();
			}
			BPoint where;
			if (message->FindPoint("where", &where) == B_OK)
				FrameMoved(where);
			return;
		}
		case B_WINDOW_RESIZED: {
			// The size the window has now, not the one this message was sent with: of a window
			// resized many times while this one was busy, only the last size counts, and the
			// messages of the sizes before it change nothing.
			const BRect frame = state->connection->Frame();
			ApplySize(PixelCount(frame.Width()), PixelCount(frame.Height()));
			return;
		}
		case B_WINDOW_ACTIVATED: {
			bool active = false;
			message->FindBool("active", &active);
			state->active = active;
			WindowActivated(active);
			// A lambda cannot name itself, so it is passed to itself as `self` in order to
			// recurse. A parent is told before its children.
			auto tell = [active](auto& self, BView* view) -> void {
				view->WindowActivated(active);
				for (int32 i = 0; i < view->CountChildren(); i++)
					self(self, view->ChildAt(i));
			};
			tell(tell, state->top);
			return;
		}
		}
	}
	BLooper::DispatchMessage(message, handler);
}

void BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void BWindow::FrameMoved(BPoint newPosition) {}

void BWindow::FrameResized(float newWidth, float newHeight) {}

void BWindow::WindowActivated(bool active) {}

void BWindow::AddChild(BView* child, BView* before)
{
	state->top->AddChild(child, before);
}

bool BWindow::RemoveChild(BView* child)
{
	return state->top->RemoveChild(child);
}

int32 BWindow::CountChildren() const
{
	return state->top->CountChildren();
}

BView* BWindow::ChildAt(int32 index) const
{
	return state->top->ChildAt(index);
}

BView* BWindow::FindView(const char* name) const
{
	// The search begins at the children, so the internal top view is not handed out by name.
	for (int32 i = 0; i < state->top->CountChildren(); i++) {
		if (BView* found = state->top->ChildAt(i)->FindView(name))
			return found;
	}
	return nullptr;
}

BView* BWindow::FindView(BPoint windowPoint) const
{
	// Later children lie above earlier ones.
	auto deepest = [](auto& self, BView* view, BPoint point) -> BView* {
		// The point is in the coordinates of the view's parent, as the frame is. A hidden view
		// takes its whole subtree out of the search.
		if (view->hidden || !view->Frame().Contains(point))
			return nullptr;
		const BPoint inside = view->ConvertFromParent(point);
		for (int32 i = view->CountChildren() - 1; i >= 0; i--) {
			if (BView* found = self(self, view->ChildAt(i), inside))
				return found;
		}
		// No child holds the point, so the view itself is the answer; over an empty part of the
		// window this is the top view.
		return view;
	};
	return deepest(deepest, state->top, windowPoint);
}

BView* BWindow::CurrentFocus() const
{
	return state->focus;
}

// The new button is stored before either button is told, so a call back into this method with the
// same button returns at once instead of recursing.
void BWindow::SetDefaultButton(BButton* button)
{
	if (button == state->defaultButton)
		return;
	BButton* old = state->defaultButton;
	state->defaultButton = button;
	if (old != nullptr)
		old->MakeDefault(false);
	if (button != nullptr)
		button->MakeDefault(true);
}

BButton* BWindow::DefaultButton() const
{
	return state->defaultButton;
}

BRect BWindow::Frame() const
{
	return state->connection->Frame();
}

BRect BWindow::Bounds() const
{
	// A window magnified at a pixel scale is that much smaller inside.
	const int32 pixel = state->connection->PixelScale();
	// Rounds up so that a partly covered block still counts: a width of 101 at a pixel scale of 2
	// gives (101 + 1) / 2 = 51 pixels, hence a right edge of 50.
	return BRect(0, 0, float((state->width + pixel - 1) / pixel - 1),
		float((state->height + pixel - 1) / pixel - 1));
}

// A NaN or infinite coordinate is ignored. FrameMoved is not called from here; it follows from the
// B_WINDOW_MOVED message.
void BWindow::MoveTo(float x, float y)
{
	if (!std::isfinite(x) || !std::isfinite(y))
		return;
	state->connection->MoveTo(BPoint(x, y));
}

void BWindow::ResizeTo(float width, float height)
{
	const int32 pixelWidth = PixelCount(width);
	const int32 pixelHeight = PixelCount(height);
	state->connection->ResizeTo(pixelWidth, pixelHeight);
	// Applied at once, so that the bounds and the canvas fit when this returns. A B_WINDOW_RESIZED
	// message that later reports the same size changes nothing.
	ApplySize(pixelWidth, pixelHeight);
}

BPoint BWindow::ConvertToScreen(BPoint windowPoint) const
{
	return windowPoint + Frame().LeftTop();
}

BPoint BWindow::ConvertFromScreen(BPoint screenPoint) const
{
	return screenPoint - Frame().LeftTop();
}

const char* BWindow::Title() const
{
	return state->connection->Title();
}

void BWindow::SetTitle(const char* title)
{
	state->connection->SetTitle(title);
	SetName(title);
}

window_look BWindow::Look() const
{
	return state->look;
}

window_feel BWindow::Feel() const
{
	return state->feel;
}

uint32 BWindow::Flags() const
{
	return state->flags;
}

bool BWindow::IsActive() const
{
	return state->active;
}

// Activating goes through showing the window again; a hidden window, or a call with false, is left
// as it is.
void BWindow::Activate(bool active)
{
	if (active && !state->hidden)
		state->connection->SetShown(true);
}

void BWindow::UpdateIfNeeded()
{
	if (IsLocked())
		Update();
}

void BWindow::Flush()
{
	state->connection->Present(state->canvas);
}

Canvas* BWindow::GetCanvas()
{
	state->connection->PrepareCanvas();
	return &state->canvas;
}

void BWindow::SetPixelScale(int32 scale)
{
	if (scale == state->connection->PixelScale())
		return;
	state->connection->SetPixelScale(scale);
	// The stored size stays the same but the bounds depend on the pixel scale, so the top view
	// needs a new frame: a width of 1920 at scale 3 has bounds from 0 to 639.
	FitCanvas();
}

void BWindow::SetFullScreen(bool fullScreen)
{
	// Forgets the area of an earlier call, which CoverScreen would otherwise use in place of the
	// whole screen.
	state->fullScreenArea.reset();
	MarkFullScreen(fullScreen);
	if (fullScreen)
		CoverScreen();
}

void BWindow::SetFullScreen(BRect area)
{
	// The area has to be stored before CoverScreen, which reads it from the state.
	state->fullScreenArea = area;
	MarkFullScreen(true);
	CoverScreen();
}

void BWindow::MarkFullScreen(bool fullScreen)
{
	state->fullScreen = fullScreen;
	state->connection->SetFullScreen(fullScreen);
}

void BWindow::CoverScreen()
{
	// The screen at the time, which a foreign window may have changed; a terminal is one area.
	const BRect area = state->fullScreenArea && !state->connection->FillsScreen()
		? *state->fullScreenArea
		: BScreen(this).Frame();
	// Goes through the ordinary move and resize, so the canvas and the views are refitted as after
	// any other change of size.
	MoveTo(area.left, area.top);
	ResizeTo(area.Width(), area.Height());
}

void BWindow::KeepOnScreen()
{
	// A full-screen window covers its monitor, panels and all.
	if (state->fullScreen || state->connection->FillsScreen())
		return;
	const BRect frame = Frame();
	const BRect inside = KeptInside(frame, BScreen(this).WorkArea(frame));
	// The position alone is applied, never a new size. When the frame already lies inside, no move
	// is requested.
	if (inside != frame)
		MoveTo(inside.left, inside.top);
}

bool BWindow::IsFullScreen() const
{
	return state->fullScreen;
}

void BWindow::SetDeviceScale(int32 scale)
{
	state->connection->SetDeviceScale(scale);
	// Reads the scale back, because the connection decides which one it takes; the canvas must
	// match that one and not the one asked for.
	const int32 taken = state->connection->DeviceScale();
	if (taken == state->scale)
		return;
	state->scale = taken;
	state->connection->FitCanvas(state->canvas, state->width * taken, state->height * taken);
	// The logical size is unchanged, so the views keep their frames and FrameResized is not
	// called; they just have to be drawn again at the new resolution.
	InvalidateArea(Bounds());
}

int32 BWindow::DeviceScale() const
{
	return state->scale;
}

WindowConnection& BWindow::Connection()
{
	return *state->connection;
}

std::optional<BRect> BWindow::AttachToOwner()
{
	// The owner is the window whose looper runs on the calling thread. There is none when that
	// thread runs no window or runs this very one, and the connection is then given null.
	BWindow* owner = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(nullptr)));
	return state->connection->AdoptParent(
		owner != nullptr && owner != this ? owner->state->connection.get() : nullptr);
}

void BWindow::SetFocus(BView* view, bool focus)
{
	if (!focus) {
		// A view that gives up a focus it does not hold must not take it from the view that does.
		if (state->focus == view)
			state->focus = nullptr;
		return;
	}
	if (state->focus == view)
		return;
	BView* old = state->focus;
	// Stored before the old view is told: when that view reports its loss through SetFocus(old,
	// false), it no longer matches and the new focus survives.
	state->focus = view;
	if (old != nullptr)
		old->MakeFocus(false);
}

bool BWindow::SetCapture(BView* view)
{
	// A capture ends with the release of the last button, so without a button down nothing would
	// end it.
	if (state->buttons == 0)
		return false;
	state->capture = view;
	return true;
}

void BWindow::ViewDetached(BView* view)
{
	// Each borrowed pointer to the view is dropped here; one left behind would be used by the next
	// key, mouse or focus change after the view is deleted.
	if (state->focus == view)
		state->focus = nullptr;
	if (state->capture == view)
		state->capture = nullptr;
	if (state->hover == view)
		state->hover = nullptr;
	if (state->defaultButton != nullptr && static_cast<BView*>(state->defaultButton) == view)
		state->defaultButton = nullptr;
}

void BWindow::InvalidateArea(BRect windowRect)
{
	windowRect = windowRect & Bounds();
	if (!windowRect.IsValid())
		return;
	// Areas are joined into their bounding rectangle: corners (0, 0, 10, 10) and (90, 90, 99, 99)
	// make (0, 0, 99, 99), so everything between them is drawn too.
	state->invalid = state->invalid | windowRect;
	if (!state->updatePosted) {
		state->updatePosted = true;
		PostMessage(kUpdateMessage);
	}
}

void BWindow::Navigate()
{
	std::vector<BView*> navigable;
	// Collects in tree order, a parent before its children, which makes that the order in which
	// the focus travels. A hidden view leaves out its children as well.
	auto collect = [&navigable](auto& self, BView* view) -> void {
		if (view->hidden)
			return;
		if (view->Flags() & B_NAVIGABLE)
			navigable.push_back(view);
		for (int32 i = 0; i < view->CountChildren(); i++)
			self(self, view->ChildAt(i));
	};
	collect(collect, state->top);
	if (navigable.empty())
		return;
	int32 modifiers = 0;
	if (BMessage* message = CurrentMessage())
		message->FindInt32("modifiers", &modifiers);
	const bool backward = (modifiers & B_SHIFT_KEY) != 0;
	const auto count = int32(navigable.size());
	auto current = std::find(navigable.begin(), navigable.end(), state->focus);
	// Steps with wrap-around: of 3 views, going back from index 0 gives (0 + 2) % 3 = 2. Adding
	// count - 1 instead of subtracting 1 keeps the value from going negative. Without a current
	// focus in the list, it starts at the near end for the direction.
	int32 next;
	if (current == navigable.end())
		next = backward ? count - 1 : 0;
	else
		next = (int32(current - navigable.begin()) + (backward ? count - 1 : 1)) % count;
	navigable[size_t(next)]->MakeFocus(true);
}

void BWindow::KeyNotHandled()
{
	// Hands a key press that no view used to the window's own MessageReceived; it relies on the
	// key message still being the looper's current one.
	BMessage* message = CurrentMessage();
	if (message != nullptr && message->what == B_KEY_DOWN)
		MessageReceived(message);
}

void BWindow::Update()
{
	// The flag and the area are reset before drawing, so that an invalidation made inside a Draw
	// hook posts a new update instead of being lost.
	state->updatePosted = false;
	const BRect area = state->invalid;
	state->invalid = BRect();
	if (!area.IsValid() || state->hidden)
		return;
	DrawView(state->top, area, Bounds());
	// The last view drawn leaves its clip on the canvas; whoever draws on it between updates needs
	// all of it.
	state->canvas.ResetClip();
	Flush();
}

// `area` and `parentClip` are in window coordinates. A view is drawn before its children and its
// DrawAfterChildren comes after them, so later siblings and deeper views end up on top.
void BWindow::DrawView(BView* view, BRect area, BRect parentClip)
{
	if (view->hidden)
		return;
	const BRect visible = view->ConvertToWindow(view->Bounds()) & parentClip;
	const BRect drawn = visible & area;
	// Children are clipped to the visible part of their parent, so when nothing of the parent is
	// to be drawn the whole subtree can be skipped.
	if (!drawn.IsValid())
		return;
	Canvas& canvas = state->canvas;
	const DeviceMap map(BPoint(), state->scale);
	const IntRect clip = map.Pixels(drawn);
	const BPoint origin = view->ConvertToWindow(BPoint());
	// Moves the rectangle into the view's coordinates: a drawn area starting at x = 30 in a view
	// whose origin is at x = 20 starts at 10.
	const BRect updateRect = drawn.OffsetByCopy(-origin.x, -origin.y);
	canvas.SetClip(clip);
	if (view->ViewColor() != B_TRANSPARENT_COLOR)
		canvas.FillRect(map.Area(drawn), view->ViewColor().Pixel());
	view->Draw(updateRect);
	for (int32 i = 0; i < view->CountChildren(); i++)
		DrawView(view->ChildAt(i), area, visible);
	// Drawing the children has narrowed the clip to their own areas, so it is set back for this
	// view.
	canvas.SetClip(clip);
	view->DrawAfterChildren(updateRect);
}

void BWindow::HandleMouse(BMessage* message)
{
	BPoint where;
	int32 buttons = 0;
	message->FindPoint("where", &where);
	message->FindInt32("buttons", &buttons);
	// Stored before any hook runs, because SetCapture, called from a MouseDown hook, checks it.
	state->buttons = uint32(buttons);
	switch (message->what) {
	case B_MOUSE_DOWN:
		if (BView* view = FindView(where))
			view->MouseDown(view->ConvertFromWindow(where));
		return;
	case B_MOUSE_UP: {
		BView* view = state->capture != nullptr ? state->capture : FindView(where);
		// Releasing one of two buttons keeps the capture. It is dropped before the hook runs,
		// while `view` still gets this last release.
		if (buttons == 0)
			state->capture = nullptr;
		if (view != nullptr)
			view->MouseUp(view->ConvertFromWindow(where));
		return;
	}
	default:
		break;
	}
	BMessage drag;
	const BMessage* dragMessage =
		message->FindMessage("be:drag_message", &drag) == B_OK ? &drag : nullptr;
	// The hover view is left alone during a capture, so the first move afterwards delivers the
	// exit and enter calls that are due.
	if (BView* capture = state->capture) {
		const BPoint point = capture->ConvertFromWindow(where);
		capture->MouseMoved(point,
			capture->Bounds().Contains(point) ? B_INSIDE_VIEW : B_OUTSIDE_VIEW, dragMessage);
		return;
	}
	bool exited = false;
	message->FindBool("be:exited", &exited);
	// A pointer that has left the window is over no view, whatever the coordinates in the message
	// say.
	BView* view = exited ? nullptr : FindView(where);
	if (view == state->hover) {
		if (view != nullptr)
			view->MouseMoved(view->ConvertFromWindow(where), B_INSIDE_VIEW, dragMessage);
		return;
	}
	BView* left = state->hover;
	state->hover = view;
	if (left != nullptr)
		left->MouseMoved(left->ConvertFromWindow(where), B_EXITED_VIEW, dragMessage);
	// The exit hook may have removed the view that is now under the pointer.
	if (view != nullptr && view == state->hover)
		view->MouseMoved(view->ConvertFromWindow(where), B_ENTERED_VIEW, dragMessage);
}

void BWindow::HandleKey(BMessage* message)
{
	const char* bytes = "";
	// A message without the field leaves the empty default, so the length is 0 and neither the
	// Enter nor the Tab test can match.
	message->FindString("bytes", &bytes);
	const auto length = int32(std::strlen(bytes));
	BView* focus = state->focus;
	if (message->what == B_KEY_UP) {
		if (focus != nullptr)
			focus->KeyUp(bytes, length);
		else
			MessageReceived(message);
		return;
	}
	// Enter presses the default button unless another button has the focus.
	BButton* defaultButton = state->defaultButton;
	// With no focus the cast of null gives null, so Enter reaches the default button then too.
	if (length == 1 && bytes[0] == B_ENTER && defaultButton != nullptr
		&& dynamic_cast<BButton*>(focus) == nullptr) {
		defaultButton->KeyDown(bytes, length);
		return;
	}
	// A focused view gets Tab like any other key; the window moves the focus itself just when no
	// view has it.
	if (focus != nullptr)
		focus->KeyDown(bytes, length);
	else if (length == 1 && bytes[0] == B_TAB)
		Navigate();
	else
		MessageReceived(message);
}

void BWindow::HandleDrop(BMessage* message)
{
	BMessage dropped;
	BPoint where;
	if (message->FindMessage("message", &dropped) != B_OK
		|| message->FindPoint("where", &where) != B_OK)
		return;
	BView* view = FindView(where);
	if (view == nullptr)
		return;
	// Delivered directly and not through the queue; `dropped` lives until this call returns.
	view->MessageReceived(&dropped);
}

void BWindow::ApplySize(int32 width, int32 height)
{
	// Stops here for an unchanged size, which keeps FrameResized from being called twice when
	// ResizeTo is followed by its message.
	if (width == state->width && height == state->height)
		return;
	state->width = width;
	state->height = height;
	FitCanvas();
}

// The canvas is replaced first, then the views are laid out, and the hook runs last so that it
// sees the final layout. Everything is invalidated, since the old picture no longer fits.
void BWindow::FitCanvas()
{
	state->connection->FitCanvas(state->canvas, state->width * state->scale,
		state->height * state->scale);
	const BRect bounds = Bounds();
	state->top->SetFrame(bounds);
	InvalidateArea(bounds);
	FrameResized(bounds.Width(), bounds.Height());
}

/*
 * Opens the process's one display and runs the main loop on it. Each round waits for the backend's
 * input, turns it into messages for the windows, then has the backend update or remove each
 * surface. Window threads only change state under locks and wake the loop, which does the native
 * work. The server's `mutex` guards the surface list, the pointer, the drag and the grab, hover
 * and active windows, while a surface's own mutex guards that surface's state. Where both are held
 * the server's is taken first, and no surface mutex may be held when calling a helper that walks
 * the list.
 */
#include <display/DisplayServer.h>

#include <app/Activity.h>
#include <app/AppDefs.h>
#include <app/InputDefs.h>
#include <app/Looper.h>
#include <display/BackendModule.h>
#include <display/WindowConnection.h>
#include <display/headless/HeadlessDisplay.h>
#include <display/terminal/TerminalDisplay.h>
#include <kernel/OS.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Guards `instance`, so that Get and Open, called from different threads, cannot both create a
// display.
std::mutex instanceMutex;
DisplayServer* instance = nullptr;

// BApplication runs the display as its main loop; the library registers it as it loads.
[[maybe_unused]] const bool registered = [] {
	// Hands over only a function: no display is created until it is called, which leaves time for
	// Open to choose one.
	MainLoop::Register([]() -> MainLoop& { return DisplayServer::Get(); });
	return true;
}();

// Treats a variable that is set but empty as unset: WAYLAND_DISPLAY="" gives null, and OpenDesktop
// goes on to X11.
const char* Variable(const char* name)
{
	const char* value = getenv(name);
	return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// Wayland where the session has it: drawing there natively costs less than through XWayland, and
// only there do menus and full screen follow the compositor. A daemon's window is an X window.
std::unique_ptr<DisplayBackend> OpenDesktop(const DisplayOptions& options, std::string* error)
{
	if (!HasDisplay()) {
		*error = kNoDisplay;
		return nullptr;
	}
	const char* wayland = Variable("WAYLAND_DISPLAY");
	const char* x11 = Variable("DISPLAY");
	const bool foreign = options.foreignWindow != 0 || options.rootWindow;
	if (foreign && x11 == nullptr) {
		*error = "drawing into a screen-saver daemon's window (-root, -window-id) needs an X "
				 "display, and DISPLAY is not set";
		return nullptr;
	}
	// A failed Wayland start falls through to X11 if DISPLAY is set; otherwise null is returned
	// with the Wayland error. After such a fallback `error` may still hold Wayland's text although
	// X11 opened, so judge by the pointer.
	if (wayland != nullptr && !foreign) {
		std::unique_ptr<DisplayBackend> backend = OpenBackendModule("wayland", options, error);
		if (backend != nullptr || x11 == nullptr)
			return backend;
	}
	return OpenBackendModule("x11", options, error);
}

}  // namespace

DisplayServer::DisplayServer(std::unique_ptr<DisplayBackend> backend) : backend(std::move(backend))
{
}

DisplayServer& DisplayServer::Get()
{
	std::lock_guard<std::mutex> lock(instanceMutex);
	// Lives as long as the process: window threads may still reach it while statics are torn down.
	if (instance == nullptr)
		instance = new DisplayServer(std::make_unique<HeadlessDisplay>());
	return *instance;
}

status_t DisplayServer::Open(const DisplayOptions& options, std::string* error)
{
	std::lock_guard<std::mutex> lock(instanceMutex);
	// Get creates a headless display when there is none, so an earlier Get makes this fail too.
	if (instance != nullptr) {
		*error = "a display is already open";
		return B_NOT_ALLOWED;
	}
	std::unique_ptr<DisplayBackend> backend;
	switch (options.kind) {
	case DisplayOptions::Kind::headless:
		backend = std::make_unique<HeadlessDisplay>();
		break;
	case DisplayOptions::Kind::desktop:
		backend = OpenDesktop(options, error);
		break;
	case DisplayOptions::Kind::terminal:
		backend = TerminalDisplay::Open(error);
		break;
	}
	// `instance` stays null here, so after a failure Open may be tried again.
	if (backend == nullptr)
		return B_ERROR;
	instance = new DisplayServer(std::move(backend));
	return B_OK;
}

void DisplayServer::SetDeviceScale(int32 scale)
{
	// Out-of-range scales are pulled in rather than refused: 0 becomes 1 and 12 becomes 8.
	deviceScale = std::clamp(scale, int32(1), kMaxDeviceScale);
}

void DisplayServer::GetScreenSize(int32* width, int32* height)
{
	backend->GetScreenSize(width, height);
}

void DisplayServer::AddSurface(const Surface& surface)
{
	std::lock_guard<std::mutex> lock(mutex);
	surfaces.push_back(surface);
}

// Only marks the surface and drops it from the input state. It stays in `surfaces` until Pump, on
// the main thread, has had the backend remove its native window.
void DisplayServer::RemoveSurface(const Surface& surface)
{
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		surface->removed = true;
		surface->shown = false;
	}
	{
		std::lock_guard<std::mutex> lock(mutex);
		Forget(surface);
	}
	Wake();
}

void DisplayServer::SetShown(const Surface& surface, bool shown)
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		{
			std::lock_guard<std::mutex> surfaceLock(surface->mutex);
			surface->shown = shown;
			surface->changed = true;
			if (shown) {
				surface->order = nextOrder++;
				if (surface->parent.expired() && active != surface)
					surface->parent = active;
			}
		}
		// The surface's lock has to be released by now: Forget may call ActivateTopmost, which
		// locks every surface in turn, this one included.
		if (shown)
			Activate(surface);
		else
			Forget(surface);
	}
	Wake();
}

// Call with `mutex` held and after clearing the surface's `shown`; otherwise ActivateTopmost could
// pick the same window again.
void DisplayServer::Forget(const Surface& surface)
{
	if (grab == surface)
		grab = nullptr;
	if (hover == surface)
		hover = nullptr;
	if (active == surface)
		ActivateTopmost();
}

DisplayServer::Surface DisplayServer::AdoptParent(const Surface& surface, const Surface& owner)
{
	std::lock_guard<std::mutex> lock(mutex);
	{
		std::lock_guard<std::mutex> surfaceLock(surface->mutex);
		// The parent is held weakly, so one that has been destroyed counts as none and a new one
		// can be taken.
		if (Surface parent = surface->parent.lock())
			return parent;
	}
	// With no owner the active window becomes the parent, unless that is the surface itself, which
	// must not be its own parent.
	Surface parent = owner != nullptr || active == surface ? owner : active;
	// A dialog opened from a window that a dialog blocks belongs over that dialog.
	if (Surface modal = TopModal();
		modal != nullptr && modal != surface && (parent == nullptr || Blocked(parent)))
		parent = modal;
	std::lock_guard<std::mutex> surfaceLock(surface->mutex);
	surface->parent = parent;
	return parent;
}

std::shared_ptr<WindowSurface> DisplayServer::SurfaceOf(const BMessenger& window)
{
	std::lock_guard<std::mutex> lock(mutex);
	for (const Surface& surface : surfaces) {
		std::lock_guard<std::mutex> surfaceLock(surface->mutex);
		// Removed surfaces linger in the list until the next Pump, so they are skipped here.
		if (surface->messenger == window && !surface->removed)
			return surface;
	}
	return nullptr;
}

void DisplayServer::WatchMonitors(const BMessenger& watcher)
{
	std::lock_guard<std::mutex> lock(mutex);
	monitorWatchers.push_back(watcher);
}

void DisplayServer::GetPointer(BPoint* where, uint32* pressed)
{
	std::lock_guard<std::mutex> lock(mutex);
	*where = pointer;
	*pressed = buttons;
}

void DisplayServer::StartDrag(const BMessage& message)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (buttons != 0) {
		drag = std::make_unique<BMessage>(message);
		return;
	}
	// The release came before the window got round to starting the drag.
	drag = std::make_unique<BMessage>(message);
	// PostDrop reads `drag`, so it is set before this call and cleared after. With no window under
	// the pointer the message is discarded.
	if (Surface under = WindowUnder(pointer))
		PostDrop(under, pointer);
	drag.reset();
}

void DisplayServer::ApplicationCreated()
{
	std::lock_guard<std::mutex> lock(mutex);
	// A new application makes WaitUntilIdle wait for the main loop again after an earlier loop has
	// ended.
	loopEnded = false;
}

void DisplayServer::Run(const std::function<bool()>& round)
{
	// `round` is asked before each Pump, so once it returns false there is no further wait for
	// input.
	while (backend->Failure().empty() && round())
		Pump();
	{
		std::lock_guard<std::mutex> lock(mutex);
		loopEnded = true;
	}
	// Wakes the threads in WaitUntilIdle, which would otherwise not notice that the loop has
	// ended.
	Activity::Changed();
}

void DisplayServer::Pump()
{
	// Both lists are kept from round to round, so that a round allocates nothing.
	events.clear();
	// No lock is held during the wait, so window threads can go on changing surfaces.
	backend->WaitForInput(&events);
	for (InputEvent& event : events)
		Route(event);
	events.clear();
	{
		std::lock_guard<std::mutex> lock(mutex);
		// The backend works from a copy, so that `mutex` is free during slow native calls and
		// other threads may add surfaces meanwhile. The shared pointers keep each surface alive
		// until the round is over.
		current.assign(surfaces.begin(), surfaces.end());
		// Set under the same lock as the copy: a surface may no longer look changed while the
		// backend is still showing it, and MainThreadDone must not report idle then.
		updating = true;
	}
	for (const Surface& surface : current) {
		bool removed;
		{
			std::lock_guard<std::mutex> lock(surface->mutex);
			removed = surface->removed;
		}
		if (!removed) {
			backend->Update(*surface);
			continue;
		}
		backend->Remove(*surface);
		std::lock_guard<std::mutex> lock(mutex);
		std::erase(surfaces, surface);
	}
	// Lets go of the surfaces now, or a removed one would live on through the next wait.
	current.clear();
	{
		std::lock_guard<std::mutex> lock(mutex);
		updating = false;
	}
	Activity::Changed();
}

void DisplayServer::WaitUntilIdle()
{
	Activity::WaitUntil([this] { return MainThreadDone() && BLooper::AllQuiet(); });
}

bool DisplayServer::MainThreadDone()
{
	// Once the application's loop has ended nothing is routed or presented any more.
	std::lock_guard<std::mutex> lock(mutex);
	if (loopEnded)
		return true;
	if (updating || backend->HoldsInput())
		return false;
	for (const Surface& surface : surfaces) {
		std::lock_guard<std::mutex> surfaceLock(surface->mutex);
		// Hidden surfaces are passed over, so their unshown drawing does not hold up
		// WaitUntilIdle.
		if (surface->shown
			&& (surface->changed || (surface->buffer != nullptr && surface->buffer->Unshown())))
			return false;
	}
	return true;
}

void DisplayServer::Route(InputEvent& event)
{
	switch (event.type) {
	case InputEvent::Type::mouseDown:
	case InputEvent::Type::mouseUp:
	case InputEvent::Type::mouseMoved:
		RouteMouse(event);
		return;
	case InputEvent::Type::keyDown:
	case InputEvent::Type::keyUp:
	case InputEvent::Type::modifiersChanged:
		RouteKey(event);
		return;
	case InputEvent::Type::closeRequested:
		RouteClose(event);
		return;
	case InputEvent::Type::resized: {
		BMessage resized(B_WINDOW_RESIZED);
		{
			std::lock_guard<std::mutex> lock(event.surface->mutex);
			WindowSurface& surface = *event.surface;
			// Edges are inclusive: a width of 640 puts the right edge at left + 639. Sizes below 1
			// count as 1, so the frame never turns inside out.
			surface.frame.right = surface.frame.left + float(std::max(event.width, 1) - 1);
			surface.frame.bottom = surface.frame.top + float(std::max(event.height, 1) - 1);
			resized.AddFloat("width", float(surface.LogicalExtent(surface.Width()) - 1));
			resized.AddFloat("height", float(surface.LogicalExtent(surface.Height()) - 1));
		}
		// Sent once the surface's lock is released; the sizes were read under it, so they match
		// the frame just set.
		event.surface->messenger.SendMessage(&resized);
		return;
	}
	case InputEvent::Type::moved: {
		{
			std::lock_guard<std::mutex> lock(event.surface->mutex);
			event.surface->frame.OffsetTo(event.where);
		}
		BMessage moved(B_WINDOW_MOVED);
		moved.AddPoint("where", event.where);
		event.surface->messenger.SendMessage(&moved);
		return;
	}
	case InputEvent::Type::dismissed:
		// Gone from the screen already: no window of ours can refuse that.
		event.surface->messenger.SendMessage(B_QUIT_REQUESTED);
		return;
	case InputEvent::Type::activated: {
		std::lock_guard<std::mutex> lock(mutex);
		// The system may activate a window that a modal one blocks; that is ignored, and the
		// active window stays as it was.
		if (!Blocked(event.surface))
			Activate(event.surface);
		return;
	}
	case InputEvent::Type::monitorsChanged: {
		std::lock_guard<std::mutex> lock(mutex);
		// Watchers that are gone fall away.
		std::erase_if(monitorWatchers, [](const BMessenger& watcher) {
			// The predicate does the sending as well: a watcher whose send fails is erased in the
			// same pass.
			return watcher.SendMessage(kMonitorsChanged) != B_OK;
		});
		return;
	}
	}
}

void DisplayServer::RouteMouse(InputEvent& event)
{
	std::lock_guard<std::mutex> lock(mutex);
	pointer = event.where;
	// A surface named by the backend is taken at its word if it is shown, and there is no search
	// by position if it is not. Only events without a surface are matched against the window
	// frames.
	Surface under = event.surface != nullptr ? (Shown(event.surface) ? event.surface : nullptr)
											 : WindowUnder(event.where);
	switch (event.type) {
	case InputEvent::Type::mouseMoved:
		// Tells the window just left that the pointer is gone. The grabbing window is left out, as
		// it goes on receiving moves wherever the pointer is.
		if (hover != nullptr && hover != under && hover != grab)
			PostMouse(hover, B_MOUSE_MOVED, event, true);
		hover = under;
		if (grab != nullptr) {
			PostMouse(grab, B_MOUSE_MOVED, event, false);
			// A drag also shows itself to the window under the pointer, modal or not.
			if (drag != nullptr && under != nullptr && under != grab)
				PostMouse(under, B_MOUSE_MOVED, event, false);
		} else if (under != nullptr) {
			PostMouse(under, B_MOUSE_MOVED, event, false);
		}
		return;
	case InputEvent::Type::mouseDown:
		buttons = event.buttons;
		// Further buttons pressed during a grab go to the grabbing window, even when the pointer
		// is over another.
		if (grab != nullptr) {
			PostMouse(grab, B_MOUSE_DOWN, event, false);
			return;
		}
		if (under == nullptr || Blocked(under))
			return;
		grab = under;
		{
			std::lock_guard<std::mutex> surfaceLock(under->mutex);
			under->order = nextOrder++;
			under->changed = true;
		}
		Activate(under);
		PostMouse(under, B_MOUSE_DOWN, event, false);
		return;
	case InputEvent::Type::mouseUp: {
		buttons = event.buttons;
		// The grab outlasts single releases. With two buttons down, the first release leaves
		// `buttons` non-zero and the grab in place; the second makes it 0, which delivers any drag
		// and ends the grab. The window gets its B_MOUSE_UP before the drop is posted.
		Surface target = grab;
		if (target == nullptr && under != nullptr && !Blocked(under))
			target = under;
		if (target != nullptr)
			PostMouse(target, B_MOUSE_UP, event, false);
		if (drag != nullptr && buttons == 0) {
			if (under != nullptr)
				PostDrop(under, event.where);
			drag.reset();
		}
		if (buttons == 0)
			grab = nullptr;
		return;
	}
	default:
		return;
	}
}

void DisplayServer::RouteKey(InputEvent& event)
{
	std::lock_guard<std::mutex> lock(mutex);
	Surface target = active;
	// With no usable active window the topmost modal one takes the keys; if there is none either,
	// the key is dropped.
	if (target == nullptr || Blocked(target))
		target = TopModal();
	if (target != nullptr)
		PostKey(target, event);
}

void DisplayServer::RouteClose(const InputEvent& event)
{
	std::lock_guard<std::mutex> lock(mutex);
	if (Blocked(event.surface))
		return;
	if (event.surface->style.closable) {
		event.surface->messenger.SendMessage(B_QUIT_REQUESTED);
		return;
	}
	// A window without a close box may get one from the window manager all the same (dialogs
	// do): closing it backs out, as Escape does.
	InputEvent escape;
	escape.type = InputEvent::Type::keyDown;
	escape.bytes = std::string(1, char(B_ESCAPE));
	escape.rawChar = B_ESCAPE;
	PostKey(event.surface, escape);
}

void DisplayServer::PostKey(const Surface& target, const InputEvent& event)
{
	if (event.type == InputEvent::Type::modifiersChanged) {
		BMessage changed(B_MODIFIERS_CHANGED);
		changed.AddInt64("when", system_time());
		changed.AddInt32("modifiers", int32(event.modifiers));
		target->messenger.SendMessage(&changed);
		return;
	}
	BMessage key(event.type == InputEvent::Type::keyDown ? B_KEY_DOWN : B_KEY_UP);
	key.AddInt64("when", system_time());
	key.AddString("bytes", event.bytes.c_str());
	// The first byte as a signed value, 0 for a key without text. Bytes from 0x80 up come out
	// negative: 0xC3 becomes -61.
	key.AddInt8("byte", event.bytes.empty() ? 0 : int8(event.bytes[0]));
	key.AddInt32("key", event.key);
	key.AddInt32("modifiers", int32(event.modifiers));
	key.AddInt32("raw_char", event.rawChar);
	target->messenger.SendMessage(&key);
}

// Call with `mutex` held. The window losing activation is told before the one gaining it, and a
// null surface leaves no window active. Activating the active window again sends nothing.
void DisplayServer::Activate(const Surface& surface)
{
	if (active == surface)
		return;
	BMessage activated(B_WINDOW_ACTIVATED);
	activated.AddBool("active", false);
	if (active != nullptr)
		active->messenger.SendMessage(&activated);
	active = surface;
	activated.ReplaceBool("active", true);
	if (active != nullptr)
		active->messenger.SendMessage(&activated);
}

void DisplayServer::ActivateTopmost()
{
	Surface topmost;
	// Orders are handed out from 1, so 0 lies below any window that has been shown. If none is
	// shown, `topmost` stays null and activation is cleared.
	uint64 topOrder = 0;
	for (const Surface& surface : surfaces) {
		std::lock_guard<std::mutex> lock(surface->mutex);
		if (surface->shown && surface->order > topOrder) {
			topOrder = surface->order;
			topmost = surface;
		}
	}
	Activate(topmost);
}

bool DisplayServer::Shown(const Surface& surface)
{
	std::lock_guard<std::mutex> lock(surface->mutex);
	return surface->shown;
}

DisplayServer::Surface DisplayServer::WindowUnder(BPoint where)
{
	Surface found;
	uint64 foundOrder = 0;
	for (const Surface& surface : surfaces) {
		std::lock_guard<std::mutex> lock(surface->mutex);
		// Frames may overlap; the highest order among those containing the point wins, which is
		// the window shown or pressed last.
		if (surface->shown && surface->order > foundOrder && surface->frame.Contains(where)) {
			foundOrder = surface->order;
			found = surface;
		}
	}
	return found;
}

DisplayServer::Surface DisplayServer::TopModal()
{
	Surface found;
	uint64 foundOrder = 0;
	for (const Surface& surface : surfaces) {
		std::lock_guard<std::mutex> lock(surface->mutex);
		if (surface->shown && surface->style.modal && surface->order > foundOrder) {
			foundOrder = surface->order;
			found = surface;
		}
	}
	return found;
}

bool DisplayServer::Blocked(const Surface& surface)
{
	// A modal window takes the input of the windows below it; those opened above it later
	// (its menus, its alerts) keep theirs.
	Surface modal = TopModal();
	if (modal == nullptr || modal == surface)
		return false;
	// scoped_lock takes both mutexes without risk of deadlock, and the check above ensures they
	// are two different ones. With a window of order 1, a dialog of order 2 and its menu of order
	// 3, the window is blocked and the menu is not.
	std::scoped_lock lock(modal->mutex, surface->mutex);
	return surface->order < modal->order;
}

void DisplayServer::PostMouse(const Surface& surface, uint32 what, const InputEvent& event,
	bool exited)
{
	BPoint where, screenWhere;
	float pixelScale;
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		where = surface->WindowPoint(event.where);
		screenWhere = surface->LogicalPoint(event.where);
		pixelScale = float(surface->pixelScale);
	}
	// In the window's own pixels, each of which covers pixelScale x pixelScale of the screen's.
	BMessage mouse(what);
	mouse.AddInt64("when", system_time());
	// With a pixelScale of 2, a window point of (10, 6) is sent as (5, 3).
	mouse.AddPoint("where", BPoint(where.x / pixelScale, where.y / pixelScale));
	mouse.AddPoint("screen_where", screenWhere);
	mouse.AddInt32("buttons", int32(buttons));
	mouse.AddInt32("modifiers", int32(event.modifiers));
	if (what == B_MOUSE_DOWN)
		mouse.AddInt32("clicks", event.clicks);
	// The field is present only when the pointer leaves, so receivers can test for its existence.
	if (exited)
		mouse.AddBool("be:exited", true);
	if (what == B_MOUSE_MOVED && drag != nullptr)
		mouse.AddMessage("be:drag_message", drag.get());
	surface->messenger.SendMessage(&mouse);
}

// Needs `drag` to be set, as both callers ensure. The position travels twice: in screen
// coordinates inside the dropped message, and relative to the window in the wrapper.
void DisplayServer::PostDrop(const Surface& surface, BPoint where)
{
	BPoint inWindow, onScreen;
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		inWindow = surface->WindowPoint(where);
		onScreen = surface->LogicalPoint(where);
	}
	BMessage dropped(*drag);
	dropped.SetDropPoint(onScreen);
	BMessage wrapper(kDropMessage);
	wrapper.AddMessage("message", &dropped);
	wrapper.AddPoint("where", inWindow);
	surface->messenger.SendMessage(&wrapper);
}

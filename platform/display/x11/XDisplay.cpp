#include <display/x11/XDisplay.h>

#include <app/InputDefs.h>
#include <display/BackendModule.h>
#include <display/WindowSurface.h>
#include <display/x11/XKeyboard.h>
#include <display/x11/XPresenter.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Clicks count as one multiple click when they come this close.
constexpr unsigned long kMultipleClickTime = 500;  // ms
constexpr int kMultipleClickDistance = 32;

// A daemon's window, for the X error handler, which has no other way to reach the display.
std::atomic<unsigned long> daemonWindow = 0;
std::atomic<bool> daemonWindowLost = false;
std::atomic<bool> xErrorSeen = false;

// Errors about the daemon's window are expected once the daemon has destroyed it under us: they
// end the run. Others are told, and the run goes on (Xlib's own handler would end it).
int NoteXError(Display* display, XErrorEvent* event)
{
	xErrorSeen = true;
	if (daemonWindow != 0 && event->resourceid == daemonWindow) {
		daemonWindowLost = true;
		return 0;
	}
	char text[160] = {};
	XGetErrorText(display, event->error_code, text, sizeof(text));
	std::fprintf(stderr, "X error: %s (request %d.%d)\n", text, event->request_code,
		event->minor_code);
	return 0;
}

// The X server went away with the daemon's session: nothing is left to draw on or to restore.
int EndWithTheServer(Display*)
{
	_exit(0);
}

// The window exists, and its size; errors about it are only noted.
bool InspectWindow(Display* display, uint64 window, int32* width, int32* height, std::string* error)
{
	xErrorSeen = false;
	XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) {
		xErrorSeen = true;
		return 0;
	});
	XWindowAttributes attributes;
	const Status found = XGetWindowAttributes(display, Window(window), &attributes);
	XSync(display, False);
	XSetErrorHandler(previous);
	if (found == 0 || xErrorSeen) {
		char text[96];
		std::snprintf(text, sizeof(text), "there is no X window with the id 0x%llx",
			static_cast<unsigned long long>(window));
		*error = text;
		return false;
	}
	*width = attributes.width;
	*height = attributes.height;
	return true;
}

uint32 ButtonBit(unsigned int button)
{
	switch (button) {
	case Button1:
		return B_PRIMARY_MOUSE_BUTTON;
	case Button3:
		return B_SECONDARY_MOUSE_BUTTON;
	case Button2:
		return B_TERTIARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

}  // namespace

std::unique_ptr<XDisplay> XDisplay::Open(const DisplayOptions& options, std::string* error)
{
	const char* name = getenv("DISPLAY");
	if (name == nullptr || name[0] == '\0') {
		*error = "no X display (DISPLAY is not set)";
		return nullptr;
	}
	// Frames are pushed from the windows' threads, on a connection of their own.
	XInitThreads();
	UseTheSessionsCharacters();
	Display* connection = XOpenDisplay(nullptr);
	if (connection == nullptr) {
		*error = CannotOpenXDisplay(name);
		return nullptr;
	}
	std::unique_ptr<XDisplay> display(new XDisplay(connection));
	if (options.foreignWindow != 0 || options.rootWindow) {
		display->rootWindow = options.rootWindow;
		display->foreignWindow =
			options.rootWindow ? DefaultRootWindow(connection) : options.foreignWindow;
		if (!InspectWindow(connection, display->foreignWindow, &display->screenWidth,
				&display->screenHeight, error))
			return nullptr;
		daemonWindow = display->foreignWindow;
		XSetIOErrorHandler(EndWithTheServer);
	}
	// Before the presenter's, which passes on the errors of the other connections.
	XSetErrorHandler(NoteXError);
	// The connection stays, as the presenter's: a server that has no client left resets, and
	// refuses the next one for a moment.
	Display* presenting = XOpenDisplay(nullptr);
	display->presenter = presenting != nullptr ? XPresenter::Open(presenting) : nullptr;
	if (display->presenter == nullptr) {
		*error = presenting == nullptr
			? CannotOpenXDisplay(name)
			: "cannot show frames on the X display: its screen is not of 24-bit colour";
		return nullptr;
	}
	display->xMonitors = XMonitors::Open();
	if (display->foreignWindow == 0 && display->xMonitors != nullptr)
		display->xMonitors->GetScreenSize(&display->screenWidth, &display->screenHeight);
	display->monitors = display->ReadMonitors();
	display->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (display->wakeFd < 0) {
		*error = std::string("cannot open the display: ") + std::strerror(errno);
		return nullptr;
	}
	return display;
}

XDisplay::XDisplay(Display* connection) : connection(connection), windowManager(connection) {}

XDisplay::~XDisplay()
{
	keyboard.reset();
	for (auto& [surface, native] : natives) {
		if (native.targeted != nullptr)
			presenter->SetTarget(*native.targeted, 0, 0, 0);
		if (native.window != 0 && !native.foreign)
			XDestroyWindow(connection, native.window);
	}
	if (blankCursor != 0)
		XFreeCursor(connection, blankCursor);
	XCloseDisplay(connection);
	if (wakeFd >= 0)
		close(wakeFd);
}

void XDisplay::GetScreenSize(int32* width, int32* height)
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	*width = screenWidth;
	*height = screenHeight;
}

std::vector<Monitor> XDisplay::Monitors()
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	return monitors;
}

std::vector<Monitor> XDisplay::ReadMonitors()
{
	int32 width, height;
	GetScreenSize(&width, &height);
	if (foreignWindow != 0 && !rootWindow) {
		// A daemon gives one window per monitor: the window is the monitor, of a density known
		// only from what the session says.
		Monitor window;
		window.name = "window";
		window.width = width;
		window.height = height;
		if (xMonitors != nullptr)
			xMonitors->SetDensity(&window);
		else
			SetDensity(&window, getenv("GDK_SCALE"), 0, 0);
		return {window};
	}
	if (xMonitors == nullptr) {
		Monitor screen;
		screen.name = "screen";
		screen.width = width;
		screen.height = height;
		return {screen};
	}
	xMonitors->GetScreenSize(&width, &height);
	return DistinctMonitors(xMonitors->Read(), width, height);
}

bool XDisplay::MonitorsChanged()
{
	if (rootWindow && xMonitors != nullptr) {
		int32 width = 0, height = 0;
		xMonitors->GetScreenSize(&width, &height);
		bool resized;
		{
			std::lock_guard<std::mutex> lock(sizeMutex);
			resized = width != screenWidth || height != screenHeight;
			screenWidth = width;
			screenHeight = height;
		}
		if (resized)
			RepushForeign();
	}
	std::vector<Monitor> now = ReadMonitors();
	std::lock_guard<std::mutex> lock(sizeMutex);
	if (now == monitors)
		return false;
	monitors = std::move(now);
	return true;
}

void XDisplay::RepushForeign()
{
	for (auto& [surface, native] : natives) {
		if (native.foreign && native.targeted != nullptr)
			presenter->PushWhole(*native.targeted);
	}
}

bool XDisplay::IsOutput(const BRect& frame) const
{
	return xMonitors != nullptr
		&& xMonitors->IsOutput(int32(frame.left), int32(frame.top), frame.IntegerWidth() + 1,
			frame.IntegerHeight() + 1);
}

std::shared_ptr<FrameBuffer> XDisplay::NewFrameBuffer(int32 width, int32 height)
{
	return presenter->NewFrameBuffer(width, height);
}

void XDisplay::Wake()
{
	const uint64_t one = 1;
	(void)!write(wakeFd, &one, sizeof(one));
}

void XDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	// The input method takes its time to open (its compose tables): once the first windows
	// show, while the savers already draw their first frames.
	if (keyboard == nullptr && !natives.empty()) {
		keyboard = std::make_unique<XKeyboard>(connection);
		for (auto& [surface, native] : natives) {
			if (!native.foreign && native.window != 0)
				keyboard->AddWindow(native.window);
		}
	}
	for (;;) {
		bool got = false;
		while (XPending(connection) > 0) {
			XEvent event;
			XNextEvent(connection, &event);
			const size_t before = events->size();
			Translate(event, events);
			got |= events->size() != before;
		}
		// Reading the monitors may bring the next change in already, where the wait below
		// would not see it.
		bool monitorsChanged = false;
		while (xMonitors != nullptr && xMonitors->TakeChange())
			monitorsChanged |= MonitorsChanged();
		if (monitorsChanged) {
			InputEvent changed;
			changed.type = InputEvent::Type::monitorsChanged;
			events->push_back(std::move(changed));
			got = true;
		}
		if (daemonWindowLost && !lostReported) {
			ReportLostWindow(events);
			got = true;
		}
		if (got)
			return;
		pollfd fds[3] = {{wakeFd, POLLIN, 0}, {ConnectionNumber(connection), POLLIN, 0},
			{xMonitors != nullptr ? xMonitors->Fd() : -1, POLLIN, 0}};
		if (poll(fds, 3, -1) < 0 && errno != EINTR)
			return;
		uint64_t count;
		if (read(wakeFd, &count, sizeof(count)) == sizeof(count))
			return;
	}
}

void XDisplay::ReportLostWindow(std::vector<InputEvent>* events)
{
	lostReported = true;
	for (auto& [surface, native] : natives) {
		if (native.foreign) {
			InputEvent input;
			input.type = InputEvent::Type::closeRequested;
			input.surface = surface->shared_from_this();
			events->push_back(std::move(input));
		}
	}
}

WindowSurface* XDisplay::SurfaceOf(unsigned long window)
{
	for (auto& [surface, native] : natives) {
		if (native.window == window && !native.foreign)
			return surface;
	}
	return nullptr;
}

void XDisplay::Translate(XEvent& event, std::vector<InputEvent>* events)
{
	if (keyboard != nullptr && keyboard->Filter(event))
		return;
	switch (event.type) {
	case KeyPress:
	case KeyRelease: {
		WindowSurface* surface = SurfaceOf(event.xkey.window);
		InputEvent input;
		if (surface == nullptr || keyboard == nullptr || !keyboard->Translate(event, &input))
			return;
		input.surface = surface->shared_from_this();
		events->push_back(std::move(input));
		return;
	}
	case ButtonPress:
	case ButtonRelease:
	case MotionNotify:
	case EnterNotify:
		TranslatePointer(event, events);
		return;
	case ConfigureNotify:
		TranslateConfigure(event, events);
		return;
	case ClientMessage:
		TranslateMessage(event, events);
		return;
	case FocusIn:
	case FocusOut: {
		// Only the keyboard's own moves: not the pointer's, nor those of a grab.
		if (event.xfocus.detail == NotifyPointer || event.xfocus.detail == NotifyInferior
			|| event.xfocus.mode == NotifyGrab || event.xfocus.mode == NotifyUngrab)
			return;
		if (keyboard != nullptr)
			keyboard->Focus(event.xfocus.window, event.type == FocusIn);
		WindowSurface* surface = SurfaceOf(event.xfocus.window);
		if (event.type == FocusOut || surface == nullptr)
			return;
		InputEvent activated;
		activated.type = InputEvent::Type::activated;
		activated.surface = surface->shared_from_this();
		events->push_back(std::move(activated));
		return;
	}
	case Expose:
		// What the window showed is lost: it is pushed whole again (every window drawn into a
		// foreign one), once the last of the exposures came.
		if (event.xexpose.count != 0)
			return;
		for (auto& [surface, native] : natives) {
			if (native.window == event.xexpose.window && native.targeted != nullptr)
				presenter->PushWhole(*native.targeted);
		}
		return;
	case MappingNotify:
		// The keys' symbols changed (another keyboard layout, a program that maps a key).
		XRefreshKeyboardMapping(&event.xmapping);
		return;
	case DestroyNotify:
	case UnmapNotify:
		if (foreignWindow != 0 && !rootWindow && event.xany.window == foreignWindow)
			daemonWindowLost = true;
		return;
	default:
		return;
	}
}

void XDisplay::TranslatePointer(XEvent& event, std::vector<InputEvent>* events)
{
	// Every pointer event has its place on the screen where the buttons' do; a crossing's state
	// lies elsewhere.
	const XButtonEvent& pointer = event.xbutton;
	if (SurfaceOf(pointer.window) == nullptr)
		return;
	InputEvent input;
	input.where = BPoint(float(pointer.x_root), float(pointer.y_root));
	input.modifiers = XModifiers(event.type == EnterNotify ? event.xcrossing.state : pointer.state);
	if (event.type == EnterNotify) {
		if (event.xcrossing.mode != NotifyNormal)
			return;
		input.type = InputEvent::Type::mouseMoved;
	} else if (event.type == MotionNotify) {
		input.type = InputEvent::Type::mouseMoved;
	} else {
		// The wheel's steps come as presses of buttons 4 to 7, which stand for no button here.
		const uint32 bit = ButtonBit(pointer.button);
		if (bit == 0)
			return;
		if (event.type == ButtonPress) {
			input.type = InputEvent::Type::mouseDown;
			buttons |= bit;
			const bool again = pointer.button == lastButton
				&& pointer.time - lastPressTime <= kMultipleClickTime
				&& std::abs(pointer.x_root - lastPressX) <= kMultipleClickDistance
				&& std::abs(pointer.y_root - lastPressY) <= kMultipleClickDistance;
			clicks = again ? clicks + 1 : 1;
			lastButton = pointer.button;
			lastPressTime = pointer.time;
			lastPressX = pointer.x_root;
			lastPressY = pointer.y_root;
			input.clicks = clicks;
		} else {
			input.type = InputEvent::Type::mouseUp;
			buttons &= ~bit;
		}
	}
	// The frames tell the window under the pointer, also while a press holds the pointer to the
	// window it began in.
	input.buttons = buttons;
	events->push_back(std::move(input));
}

void XDisplay::TranslateConfigure(XEvent& event, std::vector<InputEvent>* events)
{
	const XConfigureEvent& configure = event.xconfigure;
	if (foreignWindow != 0 && configure.window == foreignWindow) {
		if (!rootWindow)
			ForeignResized(configure.width, configure.height, events);
		return;
	}
	WindowSurface* surface = SurfaceOf(configure.window);
	if (surface == nullptr)
		return;
	Native& native = natives[surface];
	// A window manager's own configure tells where the window lies on the screen; the server's,
	// after the window was framed, where it lies in its frame.
	int left = configure.x, top = configure.y;
	if (!configure.send_event) {
		Window child;
		XTranslateCoordinates(connection, configure.window, DefaultRootWindow(connection), 0, 0,
			&left, &top, &child);
	}
	if (configure.width != native.width || configure.height != native.height) {
		native.width = configure.width;
		native.height = configure.height;
		InputEvent resized;
		resized.type = InputEvent::Type::resized;
		resized.surface = surface->shared_from_this();
		resized.width = configure.width;
		resized.height = configure.height;
		events->push_back(std::move(resized));
	}
	if (left != native.left || top != native.top) {
		native.left = left;
		native.top = top;
		InputEvent moved;
		moved.type = InputEvent::Type::moved;
		moved.surface = surface->shared_from_this();
		moved.where = BPoint(float(left), float(top));
		events->push_back(std::move(moved));
	}
}

void XDisplay::ForeignResized(int32 width, int32 height, std::vector<InputEvent>* events)
{
	{
		std::lock_guard<std::mutex> lock(sizeMutex);
		if (width == screenWidth && height == screenHeight)
			return;
		screenWidth = width;
		screenHeight = height;
	}
	if (MonitorsChanged()) {
		InputEvent changed;
		changed.type = InputEvent::Type::monitorsChanged;
		events->push_back(std::move(changed));
	}
	if (foreignSurface == nullptr)
		return;
	InputEvent resized;
	resized.type = InputEvent::Type::resized;
	resized.surface = foreignSurface->shared_from_this();
	resized.width = width;
	resized.height = height;
	events->push_back(std::move(resized));
}

void XDisplay::TranslateMessage(XEvent& event, std::vector<InputEvent>* events)
{
	WindowSurface* surface = SurfaceOf(event.xclient.window);
	if (!windowManager.AsksToClose(event) || surface == nullptr)
		return;
	InputEvent close;
	close.type = InputEvent::Type::closeRequested;
	close.surface = surface->shared_from_this();
	events->push_back(std::move(close));
}

void XDisplay::Update(WindowSurface& surface)
{
	auto found = natives.find(&surface);
	if (found == natives.end()) {
		{
			std::lock_guard<std::mutex> lock(surface.mutex);
			if (!surface.shown)
				return;
		}
		found = natives.emplace(&surface, Native()).first;
		if (foreignWindow != 0)
			CreateForeign(surface, found->second);
		else
			Create(surface, found->second);
	}
	Native& native = found->second;
	std::lock_guard<std::mutex> lock(surface.mutex);
	if (native.window == 0 || (native.foreign && daemonWindowLost)) {
		surface.changed = false;
		Target(surface, native, false);
		return;
	}
	if (surface.changed && !native.foreign) {
		surface.changed = false;
		if (surface.title != native.title) {
			native.title = surface.title;
			windowManager.SetTitle(native.window, native.title);
		}
		if (surface.fullScreen != native.fullScreen)
			SetFullScreenState(native, surface.fullScreen);
		if (surface.Width() != native.width || surface.Height() != native.height
			|| int32(surface.frame.left) != native.left || int32(surface.frame.top) != native.top) {
			windowManager.SetSizeHints(native.window, surface);
			XMoveResizeWindow(connection, native.window, int(surface.frame.left),
				int(surface.frame.top), unsigned(surface.Width()), unsigned(surface.Height()));
		}
		if (surface.shown != native.shown)
			Show(native, surface.shown);
	}
	Target(surface, native, native.shown || native.foreign);
}

void XDisplay::Show(Native& native, bool shown)
{
	native.shown = shown;
	if (shown)
		windowManager.Show(native.window);
	else
		windowManager.Withdraw(native.window);
}

void XDisplay::SetFullScreenState(Native& native, bool fullScreen)
{
	native.fullScreen = fullScreen;
	ShowPointer(native);
	windowManager.SetFullScreen(native.window, fullScreen, native.shown);
}

void XDisplay::ShowPointer(Native& native)
{
	// The pointer is hidden over a full-screen window, by a cursor of no pixels, made when first
	// needed: Xlib loads the cursor library and reads the cursor theme to make one.
	if (!native.fullScreen) {
		XUndefineCursor(connection, native.window);
		return;
	}
	if (blankCursor == 0) {
		const char nothing = 0;
		Pixmap empty =
			XCreateBitmapFromData(connection, DefaultRootWindow(connection), &nothing, 1, 1);
		XColor black = {};
		blankCursor = XCreatePixmapCursor(connection, empty, empty, &black, &black, 0, 0);
		XFreePixmap(connection, empty);
	}
	XDefineCursor(connection, native.window, blankCursor);
}

void XDisplay::Target(WindowSurface& surface, Native& native, bool shows)
{
	// The window's thread pushes its frames into the native window from now on.
	FrameBuffer* wanted = shows ? surface.buffer.get() : nullptr;
	if (wanted == native.targeted.get())
		return;
	if (native.targeted != nullptr)
		presenter->SetTarget(*native.targeted, 0, 0, 0);
	native.targeted = shows ? surface.buffer : nullptr;
	if (wanted == nullptr)
		return;
	// Windows in a foreign window lie at their frames in it; others fill their own.
	presenter->SetTarget(*wanted, native.window, native.foreign ? int32(surface.frame.left) : 0,
		native.foreign ? int32(surface.frame.top) : 0);
}

void XDisplay::CreateForeign(WindowSurface& surface, Native& native)
{
	std::lock_guard<std::mutex> lock(surface.mutex);
	native.foreign = true;
	native.shown = true;
	native.window = foreignWindow;
	if (!foreignFollowed) {
		foreignFollowed = true;
		// Its size and its end, and what must be drawn again; the root's size comes from the
		// monitors' watch.
		xErrorSeen = false;
		XSelectInput(connection, foreignWindow,
			ExposureMask | (rootWindow ? 0 : StructureNotifyMask));
		XSync(connection, False);
		// Gone before it could be followed: the error told of it.
		if (xErrorSeen && daemonWindowLost)
			std::fprintf(stderr, "cannot draw into the X window: it is gone\n");
	}
	if (!rootWindow && foreignSurface == nullptr)
		foreignSurface = &surface;
}

void XDisplay::Create(WindowSurface& surface, Native& native)
{
	std::lock_guard<std::mutex> lock(surface.mutex);
	const Window root = DefaultRootWindow(connection);
	XSetWindowAttributes attributes = {};
	unsigned long mask = CWEventMask;
	attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask
		| PointerMotionMask | EnterWindowMask | StructureNotifyMask | ExposureMask
		| FocusChangeMask;
	if (surface.fullScreen) {
		// What the server shows until the first frame arrives, instead of what lay beneath.
		attributes.background_pixel = BlackPixel(connection, DefaultScreen(connection));
		mask |= CWBackPixel;
	}
	native.left = int32(surface.frame.left);
	native.top = int32(surface.frame.top);
	native.width = surface.Width();
	native.height = surface.Height();
	native.window = XCreateWindow(connection, root, native.left, native.top, unsigned(native.width),
		unsigned(native.height), 0, CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
	native.title = surface.title;
	native.fullScreen = surface.fullScreen;
	unsigned long parent = 0;
	if (std::shared_ptr<WindowSurface> owner = surface.parent.lock()) {
		auto found = natives.find(owner.get());
		if (found != natives.end() && !found->second.foreign)
			parent = found->second.window;
	}
	windowManager.Describe(native.window, surface, parent,
		surface.fullScreen && IsOutput(surface.frame));
	ShowPointer(native);
	if (keyboard != nullptr)
		keyboard->AddWindow(native.window);
	surface.changed = true;
	// The presenter's connection draws into the window: the server must know it first.
	XSync(connection, False);
}

void XDisplay::ClearForeign(WindowSurface& surface)
{
	std::lock_guard<std::mutex> lock(surface.mutex);
	XClearArea(connection, foreignWindow, int(surface.frame.left), int(surface.frame.top),
		unsigned(surface.Width()), unsigned(surface.Height()), False);
	XFlush(connection);
}

void XDisplay::Remove(WindowSurface& surface)
{
	auto found = natives.find(&surface);
	if (found == natives.end())
		return;
	Native& native = found->second;
	if (native.targeted != nullptr)
		presenter->SetTarget(*native.targeted, 0, 0, 0);
	if (native.window != 0 && !native.foreign) {
		if (keyboard != nullptr)
			keyboard->RemoveWindow(native.window);
		XDestroyWindow(connection, native.window);
		XFlush(connection);
	}
	// On the root window what the saver drew would stay behind, still, over the desktop.
	if (native.window != 0 && native.foreign && rootWindow)
		ClearForeign(surface);
	if (foreignSurface == &surface)
		foreignSurface = nullptr;
	natives.erase(found);
}

BEVELK_BACKEND_MODULE(XDisplay::Open)

#include <display/x11/SdlDisplay.h>

#include <app/InputDefs.h>
#include <display/BackendModule.h>
#include <display/WindowSurface.h>
#include <display/x11/XPresenter.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

bool xErrorSeen = false;

int NoteXError(Display*, XErrorEvent*)
{
	xErrorSeen = true;
	return 0;
}

// A daemon's window, for the X error handler, which has no other way to reach the display.
std::atomic<unsigned long> daemonWindow = 0;
std::atomic<bool> daemonWindowLost = false;

// In a daemon's window the errors to expect are about that window, once the daemon has destroyed
// it under us: they end the run. None is printed (Xlib's own handler would, and exit).
int NoteDaemonWindowError(Display*, XErrorEvent* event)
{
	if (event->resourceid == daemonWindow)
		daemonWindowLost = true;
	return 0;
}

// The X server went away with the daemon's session: nothing is left to draw on or to restore.
int EndWithTheServer(Display*)
{
	_exit(0);
}

// Checks on a connection of our own that the window exists before SDL touches it: an X error
// inside SDL would end the process.
bool InspectWindow(uint64* window, bool root, int32* width, int32* height, std::string* error)
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr) {
		*error = CannotOpenXDisplay(getenv("DISPLAY") != nullptr ? getenv("DISPLAY") : "");
		return false;
	}
	if (root)
		*window = DefaultRootWindow(display);
	xErrorSeen = false;
	XErrorHandler previous = XSetErrorHandler(NoteXError);
	XWindowAttributes attributes;
	const Status found = XGetWindowAttributes(display, Window(*window), &attributes);
	XSync(display, False);
	XSetErrorHandler(previous);
	XCloseDisplay(display);
	if (found == 0 || xErrorSeen) {
		char text[96];
		std::snprintf(text, sizeof(text), "there is no X window with the id 0x%llx",
			static_cast<unsigned long long>(*window));
		*error = text;
		return false;
	}
	*width = attributes.width;
	*height = attributes.height;
	return true;
}

uint32 Modifiers(uint16 mod)
{
	uint32 modifiers = 0;
	if (mod & KMOD_SHIFT)
		modifiers |= B_SHIFT_KEY;
	// Ctrl is the shortcut key here, so it counts as the command key too.
	if (mod & KMOD_CTRL)
		modifiers |= B_CONTROL_KEY | B_COMMAND_KEY;
	if (mod & KMOD_ALT)
		modifiers |= B_OPTION_KEY;
	return modifiers;
}

// The byte KeyDown gets for a key that types no text; 0 for keys that do.
char SpecialKeyByte(SDL_Keycode key)
{
	switch (key) {
	case SDLK_RETURN:
	case SDLK_KP_ENTER:
		return B_ENTER;
	case SDLK_BACKSPACE:
		return B_BACKSPACE;
	case SDLK_TAB:
		return B_TAB;
	case SDLK_ESCAPE:
		return B_ESCAPE;
	case SDLK_LEFT:
		return B_LEFT_ARROW;
	case SDLK_RIGHT:
		return B_RIGHT_ARROW;
	case SDLK_UP:
		return B_UP_ARROW;
	case SDLK_DOWN:
		return B_DOWN_ARROW;
	case SDLK_DELETE:
		return B_DELETE;
	case SDLK_HOME:
		return B_HOME;
	case SDLK_END:
		return B_END;
	case SDLK_PAGEUP:
		return B_PAGE_UP;
	case SDLK_PAGEDOWN:
		return B_PAGE_DOWN;
	case SDLK_INSERT:
		return B_INSERT;
	default:
		return key >= SDLK_F1 && key <= SDLK_F12 ? char(B_FUNCTION_KEY) : 0;
	}
}

uint32 ButtonBit(uint8 button)
{
	switch (button) {
	case SDL_BUTTON_LEFT:
		return B_PRIMARY_MOUSE_BUTTON;
	case SDL_BUTTON_RIGHT:
		return B_SECONDARY_MOUSE_BUTTON;
	case SDL_BUTTON_MIDDLE:
		return B_TERTIARY_MOUSE_BUTTON;
	default:
		return 0;
	}
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const DisplayOptions& options, std::string* error)
{
	// SDL starts even without a display, on its offscreen driver: decide before it does.
	const char* x11 = getenv("DISPLAY");
	if (x11 == nullptr || x11[0] == '\0') {
		*error = "no X display (DISPLAY is not set)";
		return nullptr;
	}
	// Frames are pushed from the windows' threads, on a connection of their own.
	XInitThreads();
	// Where the X server does not answer SDL would go on to its other drivers, and the user would
	// read their complaints instead of this.
	// The connection stays, as the presenter's: a server that has no client left resets, and
	// refuses the next one for a moment.
	Display* connection = XOpenDisplay(nullptr);
	if (connection == nullptr) {
		*error = CannotOpenXDisplay(x11);
		return nullptr;
	}
	std::unique_ptr<XPresenter> presenter = XPresenter::Open(connection);
	if (presenter == nullptr) {
		*error = "cannot show frames on the X display: its screen is not of 24-bit colour";
		return nullptr;
	}
	std::unique_ptr<SdlDisplay> display(new SdlDisplay);
	display->presenter = std::move(presenter);
	if (options.foreignWindow != 0 || options.rootWindow) {
		display->foreignWindow = options.foreignWindow;
		display->rootWindow = options.rootWindow;
		if (!InspectWindow(&display->foreignWindow, options.rootWindow, &display->screenWidth,
				&display->screenHeight, error))
			return nullptr;
		// SDL's displays do not matter here, and through RandR it finds none, and fails, while
		// every output is off.
		SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
		// Before SDL opens its connection: its own handler passes errors on to this one.
		daemonWindow = display->foreignWindow;
		XSetErrorHandler(NoteDaemonWindowError);
		XSetIOErrorHandler(EndWithTheServer);
	}
	// Its Wayland driver would draw through GL only; Wayland has a backend of its own.
	SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
	// The host handles signals itself; a full-screen saver must not minimise when it loses focus.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
	// A click on an inactive window both activates it and works the control under the pointer;
	// without this SDL drops a press that comes within a few ms of the focus.
	SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
	// Frames go to the X server as images, on our own connection; SDL only keeps the windows.
	SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "0");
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

bool SdlDisplay::StartSdl()
{
	// SDL takes its time to start (its X input methods, their tables): the main loop starts it,
	// while the savers already draw their first frames into the windows' images, which need
	// only the presenter.
	if (sdlStarted)
		return true;
	if (!failure.empty())
		return false;
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		Fail(std::string("cannot open the display: ") + SDL_GetError());
		return false;
	}
	sdlStarted = true;
	// The daemon's window going away is seen in X's own events, which SDL passes on only so.
	if (foreignWindow != 0)
		SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
	return true;
}

SdlDisplay::~SdlDisplay()
{
	if (!sdlStarted) {
		close(wakeFd);
		return;
	}
	for (auto& [surface, native] : natives) {
		if (native.window != nullptr && !native.foreign)
			SDL_DestroyWindow(native.window);
	}
	// A foreign window belongs to the daemon; only our hold on it goes.
	if (foreign != nullptr)
		SDL_DestroyWindow(foreign);
	SDL_Quit();
	close(wakeFd);
}

void SdlDisplay::GetScreenSize(int32* width, int32* height)
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	*width = screenWidth;
	*height = screenHeight;
}

std::vector<Monitor> SdlDisplay::Monitors()
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	return monitors;
}

std::vector<Monitor> SdlDisplay::ReadMonitors()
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
	if (xMonitors != nullptr) {
		xMonitors->GetScreenSize(&width, &height);
		return DistinctMonitors(xMonitors->Read(), width, height);
	}
	std::vector<Monitor> displays;
	for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
		Monitor display;
		SDL_Rect bounds;
		if (SDL_GetDisplayBounds(i, &bounds) != 0)
			continue;
		if (const char* name = SDL_GetDisplayName(i))
			display.name = name;
		display.left = bounds.x;
		display.top = bounds.y;
		display.width = bounds.w;
		display.height = bounds.h;
		float diagonal, horizontal, vertical;
		if (SDL_GetDisplayDPI(i, &diagonal, &horizontal, &vertical) == 0 && horizontal > 0
			&& vertical > 0) {
			display.widthMm = int32(std::lround(bounds.w * 25.4 / horizontal));
			display.heightMm = int32(std::lround(bounds.h * 25.4 / vertical));
		}
		SetDensity(&display, getenv("GDK_SCALE"), 0, 0);
		displays.push_back(display);
	}
	return DistinctMonitors(displays, INT32_MAX, INT32_MAX);
}

bool SdlDisplay::MonitorsChanged()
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
			RebindForeign();
	}
	std::vector<Monitor> now = ReadMonitors();
	std::lock_guard<std::mutex> lock(sizeMutex);
	if (now == monitors)
		return false;
	monitors = std::move(now);
	return true;
}

void SdlDisplay::RebindForeign()
{
	// SDL learns a foreign window's size only as it takes the window: take it again.
	if (foreign == nullptr)
		return;
	SDL_Window* again =
		SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(foreignWindow)));
	if (again == nullptr)
		return;
	for (auto& [surface, native] : natives) {
		if (native.foreign) {
			native.window = again;
			if (native.targeted != nullptr)
				presenter->PushWhole(*native.targeted);
		}
	}
	SDL_DestroyWindow(foreign);
	foreign = again;
}

bool SdlDisplay::IsDisplay(const BRect& frame) const
{
	for (int i = 0; i < SDL_GetNumVideoDisplays(); i++) {
		SDL_Rect bounds;
		if (SDL_GetDisplayBounds(i, &bounds) == 0 && bounds.x == int(frame.left)
			&& bounds.y == int(frame.top) && bounds.w == frame.IntegerWidth() + 1
			&& bounds.h == frame.IntegerHeight() + 1)
			return true;
	}
	return false;
}

std::shared_ptr<FrameBuffer> SdlDisplay::NewFrameBuffer(int32 width, int32 height)
{
	return presenter->NewFrameBuffer(width, height);
}

void SdlDisplay::Wake()
{
	const uint64_t one = 1;
	// A full counter means a wake is pending already.
	(void)!write(wakeFd, &one, sizeof(one));
}

void SdlDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	if (!StartSdl())
		return;
	for (;;) {
		SDL_Event event;
		bool got = false;
		while (SDL_PollEvent(&event) != 0) {
			Translate(event, events);
			got = true;
		}
		if (xMonitors != nullptr && xMonitors->TakeChange() && MonitorsChanged()) {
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
		// Before SDL has a window there is no X connection to watch, and nothing to read.
		pollfd fds[3] = {{wakeFd, POLLIN, 0},
			{xMonitors != nullptr ? xMonitors->Fd() : -1, POLLIN, 0}, {xFd, POLLIN, 0}};
		if (poll(fds, 3, xFd >= 0 ? -1 : 50) < 0 && errno != EINTR)
			return;
		uint64_t count;
		if (read(wakeFd, &count, sizeof(count)) == sizeof(count))
			return;
	}
}

void SdlDisplay::ReportLostWindow(std::vector<InputEvent>* events)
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

std::shared_ptr<WindowSurface> SdlDisplay::SurfaceFor(uint32 windowId)
{
	auto found = byId.find(windowId);
	return found != byId.end() ? found->second->shared_from_this() : nullptr;
}

void SdlDisplay::Translate(const SDL_Event& event, std::vector<InputEvent>* events)
{
	InputEvent input;
	uint32 windowId = 0;
	switch (event.type) {
	case SDL_SYSWMEVENT: {
		const XEvent& x = event.syswm.msg->msg.x11.event;
		if ((x.type == DestroyNotify && x.xdestroywindow.window == foreignWindow)
			|| (x.type == UnmapNotify && x.xunmap.window == foreignWindow))
			daemonWindowLost = true;
		return;
	}
	case SDL_MOUSEMOTION:
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		windowId = TranslateMouse(event, &input);
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
	case SDL_TEXTINPUT:
		windowId = TranslateKey(event, &input);
		break;
	case SDL_WINDOWEVENT:
		windowId = TranslateWindowEvent(event, &input);
		break;
	default:
		return;
	}
	if (windowId == 0)
		return;
	if (foreign != nullptr && windowId == SDL_GetWindowID(foreign)) {
		// Only the foreign window's resizes matter: the screen is that window.
		if (input.type != InputEvent::Type::resized)
			return;
		{
			std::lock_guard<std::mutex> lock(sizeMutex);
			screenWidth = input.width;
			screenHeight = input.height;
		}
		if (MonitorsChanged()) {
			InputEvent changed;
			changed.type = InputEvent::Type::monitorsChanged;
			events->push_back(std::move(changed));
		}
		// The root window's windows follow their monitors instead.
		if (foreignSurface == nullptr)
			return;
		input.surface = foreignSurface->shared_from_this();
		events->push_back(std::move(input));
		return;
	}
	input.surface = SurfaceFor(windowId);
	if (input.surface == nullptr)
		return;
	input.buttons = buttons;
	if (input.type == InputEvent::Type::mouseMoved || input.type == InputEvent::Type::mouseDown
		|| input.type == InputEvent::Type::mouseUp) {
		input.modifiers = Modifiers(uint16(SDL_GetModState()));
		{
			std::lock_guard<std::mutex> lock(input.surface->mutex);
			input.where += input.surface->frame.LeftTop();
		}
		// Frames on X are where the windows are, and they tell the window under the pointer
		// also while a press holds the pointer to the window it began in.
		input.surface = nullptr;
	}
	events->push_back(std::move(input));
}

uint32 SdlDisplay::TranslateMouse(const SDL_Event& event, InputEvent* input)
{
	if (event.type == SDL_MOUSEMOTION) {
		input->type = InputEvent::Type::mouseMoved;
		input->where = BPoint(float(event.motion.x), float(event.motion.y));
		return event.motion.windowID;
	}
	if (event.type == SDL_MOUSEBUTTONDOWN) {
		input->type = InputEvent::Type::mouseDown;
		buttons |= ButtonBit(event.button.button);
	} else {
		input->type = InputEvent::Type::mouseUp;
		buttons &= ~ButtonBit(event.button.button);
	}
	input->where = BPoint(float(event.button.x), float(event.button.y));
	input->clicks = event.button.clicks;
	return event.button.windowID;
}

uint32 SdlDisplay::TranslateKey(const SDL_Event& event, InputEvent* input)
{
	if (event.type == SDL_TEXTINPUT) {
		input->type = InputEvent::Type::keyDown;
		input->bytes = event.text.text;
		input->modifiers = Modifiers(uint16(SDL_GetModState()));
		input->rawChar = uint8(input->bytes.empty() ? 0 : input->bytes[0]);
		return event.text.windowID;
	}
	const SDL_Keycode key = event.key.keysym.sym;
	input->modifiers = Modifiers(event.key.keysym.mod);
	input->key = event.key.keysym.scancode;
	if ((key >= SDLK_LCTRL && key <= SDLK_RGUI) || key == SDLK_CAPSLOCK) {
		if (event.key.repeat != 0)
			return 0;
		input->type = InputEvent::Type::modifiersChanged;
		return event.key.windowID;
	}
	if (const char special = SpecialKeyByte(key)) {
		input->bytes = std::string(1, special);
	} else if (key > 0 && key < 0x80) {
		// Typed text arrives as SDL_TEXTINPUT, except with Ctrl held, which types none.
		if (event.type == SDL_KEYDOWN && (event.key.keysym.mod & KMOD_CTRL) == 0)
			return 0;
		input->bytes = std::string(1, char(key));
	} else {
		return 0;
	}
	input->type = event.type == SDL_KEYDOWN ? InputEvent::Type::keyDown : InputEvent::Type::keyUp;
	input->rawChar = uint8(input->bytes[0]);
	return event.key.windowID;
}

uint32 SdlDisplay::TranslateWindowEvent(const SDL_Event& event, InputEvent* input)
{
	switch (event.window.event) {
	case SDL_WINDOWEVENT_CLOSE:
		input->type = InputEvent::Type::closeRequested;
		break;
	case SDL_WINDOWEVENT_SIZE_CHANGED:
		input->type = InputEvent::Type::resized;
		input->width = event.window.data1;
		input->height = event.window.data2;
		break;
	case SDL_WINDOWEVENT_MOVED:
		input->type = InputEvent::Type::moved;
		input->where = BPoint(float(event.window.data1), float(event.window.data2));
		break;
	case SDL_WINDOWEVENT_FOCUS_GAINED:
		input->type = InputEvent::Type::activated;
		break;
	case SDL_WINDOWEVENT_EXPOSED:
		// What the window showed is lost: it is pushed whole again (every window drawn into a
		// foreign one).
		for (auto& [surface, native] : natives) {
			if (native.window != nullptr && native.targeted != nullptr
				&& SDL_GetWindowID(native.window) == event.window.windowID)
				presenter->PushWhole(*native.targeted);
		}
		return 0;
	default:
		return 0;
	}
	return event.window.windowID;
}

void SdlDisplay::Update(WindowSurface& surface)
{
	if (!StartSdl())
		return;
	auto found = natives.find(&surface);
	if (found == natives.end()) {
		{
			std::lock_guard<std::mutex> lock(surface.mutex);
			if (!surface.shown)
				return;
		}
		found = natives.emplace(&surface, Native()).first;
		Create(surface, found->second);
	}
	Native& native = found->second;
	std::lock_guard<std::mutex> lock(surface.mutex);
	if (native.window == nullptr || (native.foreign && daemonWindowLost)) {
		surface.changed = false;
		Target(surface, native, false);
		return;
	}
	if (surface.changed && !native.foreign) {
		surface.changed = false;
		if (surface.title != native.title) {
			native.title = surface.title;
			SDL_SetWindowTitle(native.window, native.title.c_str());
		}
		if (surface.fullScreen != native.fullScreen) {
			native.fullScreen = surface.fullScreen;
			// SDL's full screen covers one of its displays. A monitor that is none of them (one
			// a client set, a Xinerama screen) gets the borderless window at its place instead.
			const bool sdlFullScreen = native.fullScreen && IsDisplay(surface.frame);
			if (sdlFullScreen != native.sdlFullScreen) {
				native.sdlFullScreen = sdlFullScreen;
				SDL_SetWindowFullscreen(native.window,
					sdlFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
			}
		}
		if (!native.sdlFullScreen) {
			int width, height, x, y;
			SDL_GetWindowSize(native.window, &width, &height);
			if (width != surface.Width() || height != surface.Height())
				SDL_SetWindowSize(native.window, surface.Width(), surface.Height());
			SDL_GetWindowPosition(native.window, &x, &y);
			if (x != int(surface.frame.left) || y != int(surface.frame.top))
				SDL_SetWindowPosition(native.window, int(surface.frame.left),
					int(surface.frame.top));
		}
		if (surface.shown != native.shown) {
			native.shown = surface.shown;
			if (native.shown) {
				SDL_ShowWindow(native.window);
				SDL_RaiseWindow(native.window);
			} else {
				SDL_HideWindow(native.window);
			}
		}
		// The pointer is hidden while a full-screen window shows.
		bool anyFullScreen = false;
		for (auto& [other, otherNative] : natives)
			anyFullScreen |= otherNative.shown && otherNative.fullScreen;
		SDL_ShowCursor(anyFullScreen ? SDL_DISABLE : SDL_ENABLE);
	}
	Target(surface, native, native.shown || native.foreign);
}

void SdlDisplay::Target(WindowSurface& surface, Native& native, bool shows)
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
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(native.window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	// Windows in a foreign window lie at their frames in it; others fill their own.
	presenter->SetTarget(*wanted, info.info.x11.window,
		native.foreign ? int32(surface.frame.left) : 0,
		native.foreign ? int32(surface.frame.top) : 0);
}

void SdlDisplay::Create(WindowSurface& surface, Native& native)
{
	std::lock_guard<std::mutex> lock(surface.mutex);
	if (foreignWindow != 0) {
		native.foreign = true;
		if (foreign == nullptr) {
			foreign = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(foreignWindow)));
			if (foreign == nullptr) {
				// Gone before SDL could take it, or refused: either way the run cannot go on.
				if (!daemonWindowLost)
					std::fprintf(stderr, "cannot draw into the X window: %s\n", SDL_GetError());
				daemonWindowLost = true;
				return;
			}
			// SDL handles a configure of the root window by translating from the root's
			// parent, which is none: an X error that ends the process. The root's size comes
			// from the monitors' watch instead.
			if (!rootWindow)
				FollowForeignWindow(foreign);
		}
		native.window = foreign;
		native.shown = true;
		if (!rootWindow && foreignSurface == nullptr)
			foreignSurface = &surface;
	} else {
		uint32 flags = SDL_WINDOW_HIDDEN;
		if (surface.style.resizable)
			flags |= SDL_WINDOW_RESIZABLE;
		if (!surface.style.bordered)
			flags |= SDL_WINDOW_BORDERLESS;
		// Full screen is made at the monitor's size and shown so from its first map, without
		// SDL's own, which waits for a window manager's answer even where there is none. A
		// monitor that is none of SDL's displays (one a client set, a Xinerama screen) gets a
		// borderless window at its exact place, above the others, instead.
		const bool wholeDisplay = surface.fullScreen && IsDisplay(surface.frame);
		if (surface.fullScreen)
			flags |= SDL_WINDOW_BORDERLESS;
		if (surface.fullScreen && !wholeDisplay)
			flags |= SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR;
		native.window = SDL_CreateWindow(surface.title.c_str(), int(surface.frame.left),
			int(surface.frame.top), surface.Width(), surface.Height(), flags);
		if (native.window == nullptr) {
			Fail(std::string("cannot open a window: ") + SDL_GetError());
			return;
		}
		native.fullScreen = surface.fullScreen;
		if (surface.fullScreen)
			PrepareFullScreen(native.window, wholeDisplay);
		native.title = surface.title;
		surface.changed = true;
		byId[SDL_GetWindowID(native.window)] = &surface;
		if (surface.style.modal)
			MakeDialog(surface, native.window);
	}
	if (xFd < 0) {
		SDL_SysWMinfo info;
		SDL_VERSION(&info.version);
		if (SDL_GetWindowWMInfo(native.window, &info) && info.subsystem == SDL_SYSWM_X11)
			xFd = ConnectionNumber(info.info.x11.display);
	}
}

void SdlDisplay::PrepareFullScreen(SDL_Window* window, bool wholeDisplay)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	Display* x = info.info.x11.display;
	const Window id = info.info.x11.window;
	// What the server shows until the first frame arrives, instead of what lay beneath.
	XSetWindowBackground(x, id, BlackPixel(x, DefaultScreen(x)));
	if (wholeDisplay) {
		// Set on a window not yet mapped, the state is read by the window manager as it maps it.
		Atom fullScreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
		XChangeProperty(x, id, XInternAtom(x, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeAppend,
			reinterpret_cast<unsigned char*>(&fullScreen), 1);
	}
	XFlush(x);
}

void SdlDisplay::FollowForeignWindow(SDL_Window* window)
{
	// SDL does not ask for structure events on a window it did not create; without them its
	// resizes would go unseen.
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	// A window destroyed before this selection would never report it; the error does.
	XWindowAttributes attributes;
	if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0)
		return;
	XSelectInput(info.info.x11.display, info.info.x11.window,
		attributes.your_event_mask | StructureNotifyMask);
	XSync(info.info.x11.display, False);
}

void SdlDisplay::ClearForeign(WindowSurface& surface)
{
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(foreign, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	std::lock_guard<std::mutex> lock(surface.mutex);
	XClearArea(info.info.x11.display, info.info.x11.window, int(surface.frame.left),
		int(surface.frame.top), unsigned(surface.Width()), unsigned(surface.Height()), False);
	XFlush(info.info.x11.display);
}

// While the window is still unmapped, so that the window manager takes it as a dialog of its
// parent from the start: kept above it, minimised and restored with it, and given the focus when
// the parent is clicked.
void SdlDisplay::MakeDialog(WindowSurface& surface, SDL_Window* window)
{
	if (std::shared_ptr<WindowSurface> parent = surface.parent.lock()) {
		auto found = natives.find(parent.get());
		if (found != natives.end() && found->second.window != nullptr)
			SDL_SetWindowModalFor(window, found->second.window);
	}
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	Display* display = info.info.x11.display;
	Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
	XChangeProperty(display, info.info.x11.window,
		XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&dialog), 1);
	Atom modal = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
	XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_STATE", False),
		XA_ATOM, 32, PropModeAppend, reinterpret_cast<unsigned char*>(&modal), 1);
}

void SdlDisplay::Fail(const std::string& why)
{
	if (failure.empty())
		failure = why;
}

void SdlDisplay::Remove(WindowSurface& surface)
{
	if (!sdlStarted)
		return;
	auto found = natives.find(&surface);
	if (found == natives.end())
		return;
	if (found->second.targeted != nullptr)
		presenter->SetTarget(*found->second.targeted, 0, 0, 0);
	if (found->second.window != nullptr && !found->second.foreign) {
		byId.erase(SDL_GetWindowID(found->second.window));
		SDL_DestroyWindow(found->second.window);
	}
	// On the root window what the saver drew would stay behind, still, over the desktop.
	if (found->second.window != nullptr && found->second.foreign && rootWindow)
		ClearForeign(surface);
	if (foreignSurface == &surface)
		foreignSurface = nullptr;
	natives.erase(found);
}

BEVELK_BACKEND_MODULE(SdlDisplay::Open)

#include <display/x11/XWindowManager.h>

#include <display/WindowSurface.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace {

const char* const kAtomNames[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING", "_NET_WM_PID",
	"_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
	"_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN",
	"_NET_WM_STATE_MODAL", "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
	"_NET_ACTIVE_WINDOW", "_MOTIF_WM_HINTS"};

// Where a request to the window manager comes from (EWMH's source indication).
constexpr long kFromApplication = 1;

XSizeHints* NewSizeHints(const WindowSurface& surface)
{
	XSizeHints* size = XAllocSizeHints();
	// Asked for by the program, not the user: a window manager may still place a dialog over its
	// parent. Placed at the window itself, not at its frame, so that moves do not drift.
	size->flags = PPosition | PSize | PWinGravity;
	size->x = int(surface.frame.left);
	size->y = int(surface.frame.top);
	size->width = surface.Width();
	size->height = surface.Height();
	size->win_gravity = StaticGravity;
	// A window the user may not resize keeps the size the program gives it.
	if (!surface.style.resizable && !surface.fullScreen) {
		size->flags |= PMinSize | PMaxSize;
		size->min_width = size->max_width = size->width;
		size->min_height = size->max_height = size->height;
	}
	return size;
}

}  // namespace

XWindowManager::XWindowManager(Display* connection) : connection(connection)
{
	XInternAtoms(connection, const_cast<char**>(kAtomNames), atomCount, False, atoms);
	// A window manager tells of itself on the root window.
	Atom type = None;
	int format = 0;
	unsigned long count = 0, left = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(connection, DefaultRootWindow(connection),
			XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
			&type, &format, &count, &left, &data)
			== Success
		&& data != nullptr) {
		runs = count == 1;
		XFree(data);
	}
}

void XWindowManager::Describe(unsigned long window, const WindowSurface& surface,
	unsigned long parent, bool onOutput)
{
	XSizeHints* size = NewSizeHints(surface);
	XWMHints* hints = XAllocWMHints();
	hints->flags = InputHint | StateHint;
	hints->input = True;
	hints->initial_state = NormalState;
	XClassHint* names = XAllocClassHint();
	names->res_name = program_invocation_short_name;
	names->res_class = program_invocation_short_name;
	Xutf8SetWMProperties(connection, window, surface.title.c_str(), surface.title.c_str(), nullptr,
		0, size, hints, names);
	XFree(size);
	XFree(hints);
	XFree(names);
	SetTitle(window, surface.title);
	Atom protocols[] = {atoms[wmDeleteWindow], atoms[netWmPing]};
	XSetWMProtocols(connection, window, protocols, 2);
	const long pid = getpid();
	XChangeProperty(connection, window, atoms[netWmPid], XA_CARDINAL, 32, PropModeReplace,
		reinterpret_cast<const unsigned char*>(&pid), 1);
	Atom type = atoms[surface.style.modal ? netWmWindowTypeDialog : netWmWindowTypeNormal];
	XChangeProperty(connection, window, atoms[netWmWindowType], XA_ATOM, 32, PropModeReplace,
		reinterpret_cast<unsigned char*>(&type), 1);
	if (!surface.style.bordered || surface.fullScreen) {
		const long motif[5] = {2, 0, 0, 0, 0};  // the decorations given, and none of them
		XChangeProperty(connection, window, atoms[motifWmHints], atoms[motifWmHints], 32,
			PropModeReplace, reinterpret_cast<const unsigned char*>(motif), 5);
	}
	// Full screen on a monitor that is no output's (one a client set, a Xinerama head): the
	// window manager's full screen would cover another, so the window lies at its exact place,
	// above the others.
	std::vector<Atom> states;
	if (surface.fullScreen && onOutput)
		states = {atoms[netWmStateFullScreen]};
	else if (surface.fullScreen)
		states = {atoms[netWmStateAbove], atoms[netWmStateSkipTaskbar]};
	// A dialog of its parent from the start: kept above it, minimised and restored with it, and
	// given the focus when the parent is clicked.
	if (surface.style.modal) {
		states.push_back(atoms[netWmStateModal]);
		if (parent != 0)
			XSetTransientForHint(connection, window, parent);
	}
	if (!states.empty())
		XChangeProperty(connection, window, atoms[netWmState], XA_ATOM, 32, PropModeReplace,
			reinterpret_cast<unsigned char*>(states.data()), int(states.size()));
}

void XWindowManager::SetTitle(unsigned long window, const std::string& title)
{
	XStoreName(connection, window, title.c_str());
	XChangeProperty(connection, window, atoms[netWmName], atoms[utf8String], 8, PropModeReplace,
		reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
}

void XWindowManager::SetSizeHints(unsigned long window, const WindowSurface& surface)
{
	XSizeHints* size = NewSizeHints(surface);
	XSetWMNormalHints(connection, window, size);
	XFree(size);
}

void XWindowManager::SetFullScreen(unsigned long window, bool fullScreen, bool mapped)
{
	if (!mapped) {
		// Read by the window manager as it maps the window.
		if (fullScreen)
			XChangeProperty(connection, window, atoms[netWmState], XA_ATOM, 32, PropModeAppend,
				reinterpret_cast<unsigned char*>(&atoms[netWmStateFullScreen]), 1);
		else
			XDeleteProperty(connection, window, atoms[netWmState]);
		return;
	}
	const long addOrRemove = fullScreen ? 1 : 0;
	Ask(window, atoms[netWmState], addOrRemove, long(atoms[netWmStateFullScreen]),
		kFromApplication);
}

void XWindowManager::Show(unsigned long window)
{
	XMapRaised(connection, window);
	// Asked of the window manager, which alone may give the keyboard to a window it frames.
	if (runs)
		Ask(window, atoms[netActiveWindow], kFromApplication, CurrentTime);
}

void XWindowManager::Withdraw(unsigned long window)
{
	// So that a window manager forgets it until it shows again.
	XWithdrawWindow(connection, window, DefaultScreen(connection));
}

bool XWindowManager::AsksToClose(XEvent& event)
{
	XClientMessageEvent& message = event.xclient;
	if (message.message_type != atoms[wmProtocols] || message.format != 32)
		return false;
	const auto protocol = Atom(message.data.l[0]);
	if (protocol == atoms[netWmPing]) {
		// The window manager asks whether we still answer.
		const Window root = DefaultRootWindow(connection);
		message.window = root;
		XSendEvent(connection, root, False, SubstructureNotifyMask | SubstructureRedirectMask,
			&event);
		return false;
	}
	return protocol == atoms[wmDeleteWindow];
}

void XWindowManager::Ask(unsigned long window, unsigned long type, long first, long second,
	long fourth)
{
	XEvent message = {};
	message.xclient.type = ClientMessage;
	message.xclient.window = window;
	message.xclient.message_type = type;
	message.xclient.format = 32;
	message.xclient.data.l[0] = first;
	message.xclient.data.l[1] = second;
	message.xclient.data.l[3] = fourth;
	XSendEvent(connection, DefaultRootWindow(connection), False,
		SubstructureNotifyMask | SubstructureRedirectMask, &message);
}

/*
 * Looks at the windows of an X server from outside, as a separate client, and plays the parts of a
 * user, a screen-saver daemon, a panel and a pager. The waiting methods hand a condition to one
 * polling loop, and each look asks the server afresh, so windows may come, go or change size
 * between looks. Failed Xlib calls come back as a zero or null result, which most lookups turn
 * into an empty vector, 0 or -1. One display connection serves all the calls and must be open
 * before any of them is made.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XScreen.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// With a pause of 50 ms between looks, a wait sleeps at most about 400 times before it gives up.
constexpr auto kLimit = std::chrono::seconds(20);
constexpr auto kPoll = std::chrono::milliseconds(50);

// Xlib's default handler prints the error and exits the process. Returning lets the failed call
// report to its caller instead; Xlib ignores the value returned.
int IgnoreErrors(Display*, XErrorEvent*)
{
	return 0;
}

}  // namespace

// The condition is looked at before the clock, so one that already holds returns at once and each
// wait looks at least once. A look that blocks is not cut short: the limit is tested between
// looks.
bool XScreen::PollUntil(const std::function<bool()>& done)
{
	auto end = std::chrono::steady_clock::now() + kLimit;
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(kPoll);
	}
	return true;
}

// A null name makes Xlib take the server from the DISPLAY environment variable. The handler is set
// for the whole process, not for this connection alone.
XScreen::XScreen() : display(XOpenDisplay(nullptr))
{
	// A window that goes while it is looked at is not a failure of the test.
	XSetErrorHandler(IgnoreErrors);
}

XScreen::~XScreen()
{
	if (display != nullptr)
		XCloseDisplay(display);
}

Window XScreen::Root() const
{
	return DefaultRootWindow(display);
}

std::vector<Window> XScreen::WindowsNamed(const std::string& name)
{
	std::vector<Window> found;
	FindNamed(Root(), name, &found);
	return found;
}

// Searches below `parent` too: a window manager puts the windows it manages inside frames.
void XScreen::FindNamed(Window parent, const std::string& name, std::vector<Window>* found)
{
	Window root, grandparent, *children = nullptr;
	unsigned int count = 0;
	if (XQueryTree(display, parent, &root, &grandparent, &children, &count) == 0)
		return;
	for (unsigned int i = 0; i < count; i++) {
		XWindowAttributes attributes;
		// A window is viewable when it and all its ancestors are mapped, so skipping one that is
		// not loses no visible window below it.
		if (XGetWindowAttributes(display, children[i], &attributes) == 0
			|| attributes.map_state != IsViewable)
			continue;
		char* windowName = nullptr;
		if (XFetchName(display, children[i], &windowName) != 0) {
			if (name == windowName)
				found->push_back(children[i]);
			XFree(windowName);
		} else {
			// Only windows without a name are searched further down. A named window ends the
			// descent, whether or not its name matches.
			FindNamed(children[i], name, found);
		}
	}
	XFree(children);
}

Window XScreen::WaitForLitWindow(const std::string& name, int width, int height)
{
	Window window = 0;
	PollUntil([&] {
		for (Window candidate : WindowsNamed(name)) {
			// Zeros stand if the window goes before its size is read, so it cannot match a size
			// asked for.
			int w = 0, h = 0;
			GetSize(candidate, &w, &h);
			if ((width == 0 || (w == width && h == height)) && Lit(Pixels(candidate)) > 0) {
				window = candidate;
				return true;
			}
		}
		return false;
	});
	return window;
}

bool XScreen::WaitUntilGone(Window window)
{
	return PollUntil([&] {
		XWindowAttributes attributes;
		// A failed query means the window was destroyed; a state other than viewable means that
		// it, or a window it lies in, was unmapped.
		return XGetWindowAttributes(display, window, &attributes) == 0
			|| attributes.map_state != IsViewable;
	});
}

// Leaves both outputs untouched when the window cannot be read, so callers set them beforehand to
// what they want to see on failure.
void XScreen::GetSize(Window window, int* width, int* height)
{
	XWindowAttributes attributes;
	if (XGetWindowAttributes(display, window, &attributes) != 0) {
		*width = attributes.width;
		*height = attributes.height;
	}
}

void XScreen::GetFrame(Window window, int* x, int* y, int* width, int* height)
{
	// The size is the window's own, without a window manager's frame, and the position is that of
	// its top left corner in root coordinates.
	GetSize(window, width, height);
	Window child;
	XTranslateCoordinates(display, window, Root(), 0, 0, x, y, &child);
}

std::vector<unsigned long> XScreen::Pixels(Window window)
{
	std::vector<unsigned long> pixels;
	int width = 0, height = 0;
	GetSize(window, &width, &height);
	XImage* image = width > 0
		? XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap)
		: nullptr;
	if (image == nullptr)
		return pixels;
	pixels.reserve(size_t(width) * size_t(height));
	// The mask drops whatever lies above the 24 colour bits, so that black compares equal to 0:
	// 0xff000000 becomes 0.
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
	XDestroyImage(image);
	return pixels;
}

int XScreen::Lit(const std::vector<unsigned long>& pixels)
{
	int lit = 0;
	for (unsigned long pixel : pixels)
		lit += pixel != 0;
	return lit;
}

bool XScreen::WaitForLitOutside(Window window, int width, int height, int count)
{
	return PollUntil([&] {
		int windowWidth = 0, windowHeight = 0;
		GetSize(window, &windowWidth, &windowHeight);
		std::vector<unsigned long> pixels = Pixels(window);
		int lit = 0;
		for (size_t i = 0; i < pixels.size(); i++) {
			// Turns the index back into a column and row: in a window 800 wide, pixel 1700 is at x
			// = 100, y = 2. An empty picture skips the loop, so a width of 0 is not divided by.
			const int x = int(i % size_t(windowWidth)), y = int(i / size_t(windowWidth));
			lit += pixels[i] != 0 && (x >= width || y >= height);
		}
		return lit >= count;
	});
}

std::vector<unsigned long> XScreen::WaitForNewLitPicture(Window window,
	const std::vector<unsigned long>& before)
{
	std::vector<unsigned long> picture;
	PollUntil([&] {
		// Kept outside the lambda so that the last picture is returned even after the limit.
		// Callers tell a timeout by checking it for lit pixels or against the earlier picture. A
		// change of size also counts as a difference.
		picture = Pixels(window);
		return Lit(picture) > 0 && picture != before;
	});
	return picture;
}

Window XScreen::TransientFor(Window window)
{
	Window parent = 0;
	return XGetTransientForHint(display, window, &parent) != 0 ? parent : 0;
}

std::vector<std::string> XScreen::AtomNames(Window window, const char* property)
{
	std::vector<std::string> names;
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	// The length is counted in 32-bit units, so at most 64 atoms are read.
	if (XGetWindowProperty(display, window, XInternAtom(display, property, False), 0, 64, False,
			XA_ATOM, &type, &format, &count, &after, &data)
			!= Success
		|| data == nullptr)
		return names;
	// Xlib hands out items of format 32 as longs, even where a long has 64 bits, which is why they
	// can be read as Atoms.
	const Atom* atoms = reinterpret_cast<const Atom*>(data);
	for (unsigned long i = 0; i < count && format == 32; i++) {
		if (char* name = XGetAtomName(display, atoms[i])) {
			names.push_back(name);
			XFree(name);
		}
	}
	XFree(data);
	return names;
}

// Climbs one parent at a time. For a window in a frame on the root, the first pass moves to the
// frame and the second returns it. The root itself has no parent and is returned as it is.
Window XScreen::TopLevel(Window window)
{
	for (;;) {
		Window root = 0, parent = 0, *children = nullptr;
		unsigned int count = 0;
		if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
			return 0;
		XFree(children);
		if (parent == root || parent == 0)
			return window;
		window = parent;
	}
}

int XScreen::StackingIndex(Window topLevel)
{
	Window root = 0, parent = 0, *children = nullptr;
	unsigned int count = 0;
	// The server lists children from the bottom of the stack to the top, so a higher index lies
	// above a lower one.
	if (XQueryTree(display, Root(), &root, &parent, &children, &count) == 0)
		return -1;
	int index = -1;
	for (unsigned int i = 0; i < count; i++) {
		if (children[i] == topLevel)
			index = int(i);
	}
	XFree(children);
	return index;
}

std::vector<long> XScreen::Values(Window window, Atom property, Atom type, long most)
{
	std::vector<long> values;
	Atom found = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	if (XGetWindowProperty(display, window, property, 0, most, False, type, &found, &format, &count,
			&after, &data)
			== Success
		&& data != nullptr && format == 32) {
		const long* read = reinterpret_cast<const long*>(data);
		values.assign(read, read + count);
	}
	// Freed apart from the test above, since data may be handed out even when its format is not
	// the one wanted.
	if (data != nullptr)
		XFree(data);
	return values;
}

bool XScreen::WaitForIconic(Window window, bool iconic)
{
	// The property's type is the atom WM_STATE too, and its first value is the state. Until a
	// window manager sets it, the list is empty and the wait goes on.
	const Atom wmState = XInternAtom(display, "WM_STATE", False);
	return PollUntil([&] {
		const std::vector<long> state = Values(window, wmState, wmState, 2);
		return !state.empty() && state[0] == (iconic ? IconicState : NormalState);
	});
}

void XScreen::GetPosition(Window window, int* x, int* y)
{
	Window child = 0;
	XTranslateCoordinates(display, window, Root(), 0, 0, x, y, &child);
}

bool XScreen::WaitForPosition(Window window, int x, int y)
{
	return PollUntil([&] {
		int nowX = 0, nowY = 0;
		GetPosition(window, &nowX, &nowY);
		return nowX == x && nowY == y;
	});
}

void XScreen::RequestClose(Window window)
{
	XEvent event = {};
	event.xclient.type = ClientMessage;
	event.xclient.window = window;
	event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
	event.xclient.format = 32;
	event.xclient.data.l[0] = CurrentTime;
	event.xclient.data.l[1] = 2;  // a pager or the like, on behalf of the user
	// Sent to the root with the substructure masks, it reaches the window manager and not the
	// window. The sync pushes it out but does not wait for the window to close.
	XSendEvent(display, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
	XSync(display, False);
}

Window XScreen::CreateWindow(int width, int height)
{
	Window window =
		XCreateSimpleWindow(display, Root(), 0, 0, unsigned(width), unsigned(height), 0, 0, 0);
	XStoreName(display, window, "daemon");
	XMapWindow(display, window);
	XSync(display, False);
	return window;
}

Window XScreen::CreatePanel(int width, int height)
{
	XWindowAttributes root;
	XGetWindowAttributes(display, Root(), &root);
	// On a screen 720 high, a panel of 100 starts at y = 620. Its background is not 0, so it
	// counts as lit.
	Window window = XCreateSimpleWindow(display, Root(), 0, root.height - height, unsigned(width),
		unsigned(height), 0, 0, 0x336699);
	XStoreName(display, window, "panel");
	Atom dock = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM,
		32, PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
	// left, right, top, bottom, then the span of each: the bottom one across the whole width.
	long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
	XChangeProperty(display, window, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
		XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
	XMapWindow(display, window);
	XSync(display, False);
	return window;
}

std::vector<long> XScreen::WorkArea()
{
	// The property holds four numbers per desktop, so reading four gives the first one's. Fewer
	// mean that no work area is told yet, and the result is empty.
	std::vector<long> area =
		Values(Root(), XInternAtom(display, "_NET_WORKAREA", False), XA_CARDINAL, 4);
	if (area.size() != 4)
		area.clear();
	return area;
}

bool XScreen::WaitUntilActive(Window window)
{
	const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
	return PollUntil([&] {
		// This is what the window manager claims on the root; WaitForFocus asks the server itself
		// where keys go.
		const std::vector<long> named = Values(Root(), active, XA_WINDOW, 1);
		return named.size() == 1 && Window(named[0]) == window;
	});
}

bool XScreen::WaitForFocus(Window window)
{
	return PollUntil([&] {
		Window focus = 0;
		int revert = 0;
		XGetInputFocus(display, &focus, &revert);
		return focus == window;
	});
}

void XScreen::Resize(Window window, int width, int height)
{
	XResizeWindow(display, window, unsigned(width), unsigned(height));
	// Returns once the server has taken the request, not once the window's owner has drawn at the
	// new size.
	XSync(display, False);
}

void XScreen::Unmap(Window window)
{
	XUnmapWindow(display, window);
	XSync(display, False);
}

void XScreen::Destroy(Window window)
{
	// Destroying a window that is already gone is harmless here: the error ends in IgnoreErrors.
	XDestroyWindow(display, window);
	XSync(display, False);
}

void XScreen::Xdotool(const std::string& arguments)
{
	// The shell splits the arguments, and the call returns when xdotool ends. Output and status
	// are dropped, so input that did not arrive shows only in what the test checks next.
	std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
	(void)!std::system(command.c_str());
}

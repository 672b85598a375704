/*
 * Builds the monitor list by falling through three sources: Read takes what ReadRandr gives, else
 * what ReadXinerama gives, else one entry of the root window's size. It then gives each entry a
 * density and the work area. The constructor probes RandR once and asks for change events on the
 * root window; the other methods go by the two RandR fields it leaves. A caller waits on Fd, lets
 * TakeChange empty the event queue, and calls Read again when that returns true.
 */
#include <display/x11/XMonitors.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>

// The object owns the connection from here on, and its destructor closes it.
std::unique_ptr<XMonitors> XMonitors::Open()
{
	Display* display = XOpenDisplay(nullptr);
	if (display == nullptr)
		return nullptr;
	return std::unique_ptr<XMonitors>(new XMonitors(display));
}

namespace {

int IgnoreError(Display*, XErrorEvent*)
{
	return 0;
}

// The CARDINALs of a property of the root window; empty when it is not set.
std::vector<long> RootCardinals(Display* display, const char* name)
{
	Atom type;
	int format;
	unsigned long count = 0, after;
	unsigned char* data = nullptr;
	std::vector<long> values;
	// Xlib hands over format 32 data as an array of long, even where a long has 64 bits, hence the
	// cast below. The 1024 counts 32-bit units, so at most that many values are read.
	if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False),
			0, 1024, False, XA_CARDINAL, &type, &format, &count, &after, &data)
			== Success
		&& type == XA_CARDINAL && format == 32) {
		const long* cardinals = reinterpret_cast<const long*>(data);
		values.assign(cardinals, cardinals + count);
	}
	if (data != nullptr)
		XFree(data);
	return values;
}

// Asked of the server itself: the extension libraries print a warning for one it lacks.
bool HasExtension(Display* display, const char* name)
{
	int opcode, event, error;
	return XQueryExtension(display, name, &opcode, &event, &error);
}

}  // namespace

XMonitors::XMonitors(Display* display) : display(display)
{
	int errorBase, major = 0, minor = 0;
	if (HasExtension(display, "RANDR") && XRRQueryExtension(display, &randrEventBase, &errorBase)
		&& XRRQueryVersion(display, &major, &minor)) {
		// Monitor requests came with RandR 1.5: 1.4 fails the test, 1.5 and 2.0 pass.
		randrMonitors = major > 1 || (major == 1 && minor >= 5);
		XRRSelectInput(display, DefaultRootWindow(display), RRScreenChangeNotifyMask);
	} else {
		// The base may already be filled in when the version query fails; -1 makes IsOutput and
		// TakeChange leave RandR alone.
		randrEventBase = -1;
	}
	// The server tells of monitors set or deleted by a client only as a configure of the root.
	XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask);
	// Without the flush the selections could stay in Xlib's output buffer, and a caller waiting on
	// Fd would hear of no change.
	XFlush(display);
}

XMonitors::~XMonitors()
{
	XCloseDisplay(display);
}

int XMonitors::Fd() const
{
	return ConnectionNumber(display);
}

// When the query fails, both values stay as the caller set them.
void XMonitors::GetScreenSize(int32* width, int32* height)
{
	XWindowAttributes attributes;
	if (XGetWindowAttributes(display, DefaultRootWindow(display), &attributes) != 0) {
		*width = attributes.width;
		*height = attributes.height;
	}
}

bool XMonitors::IsOutput(int32 left, int32 top, int32 width, int32 height)
{
	if (randrEventBase < 0)
		return false;
	XRRScreenResources* resources =
		XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
	if (resources == nullptr)
		return false;
	bool found = false;
	for (int i = 0; i < resources->ncrtc && !found; i++) {
		XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
		if (crtc == nullptr)
			continue;
		// A CRTC that drives no output is turned off and does not count. Position and size must
		// all be equal: a 1920x1080 rectangle at 0,0 does not match a CRTC of that size at 1920,0.
		found = crtc->noutput > 0 && crtc->x == left && crtc->y == top
			&& int32(crtc->width) == width && int32(crtc->height) == height;
		XRRFreeCrtcInfo(crtc);
	}
	XRRFreeScreenResources(resources);
	return found;
}

// Takes the whole queue, so a burst of events gives a single true. XPending also counts events
// that Xlib queued while it waited for a reply, which no longer make Fd readable.
bool XMonitors::TakeChange()
{
	bool changed = false;
	while (XPending(display) > 0) {
		XEvent event;
		XNextEvent(display, &event);
		if (randrEventBase >= 0 && event.type == randrEventBase + RRScreenChangeNotify) {
			// Refreshes the screen size Xlib keeps on the client side, which ScreenDpi reads.
			XRRUpdateConfiguration(&event);
			changed = true;
		} else if (event.type == ConfigureNotify) {
			changed = true;
		}
	}
	return changed;
}

std::vector<Monitor> XMonitors::Read()
{
	// An output unplugged while it is read gives an X error, which by default ends the process;
	// the read then goes without it, and the change that follows is read again.
	XErrorHandler previous = XSetErrorHandler(IgnoreError);
	std::vector<Monitor> monitors = ReadRandr();
	if (monitors.empty())
		monitors = ReadXinerama();
	// Errors arrive later than the requests that cause them: the round trip brings them in while
	// IgnoreError is still set.
	XSync(display, False);
	XSetErrorHandler(previous);
	if (monitors.empty()) {
		Monitor whole;
		whole.name = "screen";
		GetScreenSize(&whole.width, &whole.height);
		monitors.push_back(whole);
	}
	const float xftDpi = XftDpi();
	const float screenDpi = ScreenDpi();
	const BRect workArea = WorkArea();
	for (Monitor& monitor : monitors) {
		::SetDensity(&monitor, getenv("GDK_SCALE"), xftDpi, screenDpi);
		monitor.workArea = workArea;
	}
	return monitors;
}

// The :: picks the free function; the bare name would find this member.
void XMonitors::SetDensity(Monitor* monitor)
{
	::SetDensity(monitor, getenv("GDK_SCALE"), XftDpi(), ScreenDpi());
}

float XMonitors::ScreenDpi()
{
	const int screen = DefaultScreen(display);
	return DiagonalDpi(DisplayWidth(display, screen), DisplayHeight(display, screen),
		DisplayWidthMM(display, screen), DisplayHeightMM(display, screen));
}

std::vector<Monitor> XMonitors::ReadRandr()
{
	std::vector<Monitor> monitors;
	if (!randrMonitors)
		return monitors;
	int count = 0;
	XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
	XRRScreenResources* resources =
		count > 0 ? XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display)) : nullptr;
	for (int i = 0; i < count; i++) {
		Monitor monitor;
		if (char* name = XGetAtomName(display, info[i].name)) {
			monitor.name = name;
			XFree(name);
		}
		monitor.left = info[i].x;
		monitor.top = info[i].y;
		monitor.width = info[i].width;
		monitor.height = info[i].height;
		monitor.widthMm = info[i].mwidth;
		monitor.heightMm = info[i].mheight;
		// The server makes up a size of 96 dpi for an output's own monitor when the output
		// reports none.
		bool sized = !info[i].automatic;
		for (int output = 0; output < info[i].noutput && !sized && resources != nullptr; output++) {
			if (XRROutputInfo* outputInfo =
					XRRGetOutputInfo(display, resources, info[i].outputs[output])) {
				sized = outputInfo->mm_width > 0 && outputInfo->mm_height > 0;
				XRRFreeOutputInfo(outputInfo);
			}
		}
		// Zero stands for an unknown size. An automatic monitor gets here when none of its outputs
		// reports both a width and a height in millimetres, or when the resources could not be
		// read.
		if (!sized)
			monitor.widthMm = monitor.heightMm = 0;
		monitors.push_back(monitor);
	}
	if (resources != nullptr)
		XRRFreeScreenResources(resources);
	if (info != nullptr)
		XRRFreeMonitors(info);
	return monitors;
}

std::vector<Monitor> XMonitors::ReadXinerama()
{
	std::vector<Monitor> monitors;
	int count = 0;
	XineramaScreenInfo* screens = HasExtension(display, "XINERAMA") && XineramaIsActive(display)
		? XineramaQueryScreens(display, &count)
		: nullptr;
	// Xinerama knows no physical sizes.
	for (int i = 0; i < count; i++) {
		Monitor monitor;
		monitor.name = "xinerama-" + std::to_string(screens[i].screen_number);
		monitor.left = screens[i].x_org;
		monitor.top = screens[i].y_org;
		monitor.width = screens[i].width;
		monitor.height = screens[i].height;
		monitors.push_back(monitor);
	}
	if (screens != nullptr)
		XFree(screens);
	return monitors;
}

BRect XMonitors::WorkArea()
{
	// One x, y, width, height for each desktop.
	const std::vector<long> areas = RootCardinals(display, "_NET_WORKAREA");
	const std::vector<long> current = RootCardinals(display, "_NET_CURRENT_DESKTOP");
	size_t desktop = current.empty() ? 0 : size_t(current[0]);
	// With 8 values and desktop 1, 4 * 1 + 4 = 8 fits and the area starts at index 4; desktop 2
	// would need 12, so the first area is used.
	if (4 * desktop + 4 > areas.size())
		desktop = 0;
	if (areas.size() < 4)
		return BRect();
	const long* area = &areas[4 * desktop];
	if (area[2] <= 0 || area[3] <= 0)
		return BRect();
	// BRect includes its right and bottom edges: x 0 and width 1920 give a right of 1919.
	return BRect(float(area[0]), float(area[1]), float(area[0] + area[2] - 1),
		float(area[1] + area[3] - 1));
}

float XMonitors::XftDpi()
{
	// The resources as the session set them on the root window (xrdb), not those of a file.
	XrmInitialize();
	// Xlib fetched this string when the connection opened; resources set later do not show in it.
	const char* resources = XResourceManagerString(display);
	if (resources == nullptr)
		return 0;
	XrmDatabase database = XrmGetStringDatabase(resources);
	float dpi = 0;
	char* type = nullptr;
	XrmValue value;
	// The value points into the database, so it is parsed before that is destroyed. Text that is
	// no number gives 0, the same as an unset resource.
	if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
		dpi = std::strtof(value.addr, nullptr);
	XrmDestroyDatabase(database);
	return dpi;
}

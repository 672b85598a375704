#pragma once

#include <functional>
#include <string>
#include <vector>

// Xlib's own types, without its macros, which clash with the test framework's names.
struct _XDisplay;
using Window = unsigned long;
using Atom = unsigned long;

// A client of the test's X server that looks at what bevelk put on it. Waits poll the server and
// give up after a limit, so a broken run fails instead of hanging.
class XScreen {
public:
	XScreen();
	~XScreen();
	XScreen(const XScreen&) = delete;
	XScreen& operator=(const XScreen&) = delete;

	bool IsOpen() const { return display != nullptr; }
	Window Root() const;

	// Mapped top-level windows named `name` (inside a window manager's frames too), newest last.
	std::vector<Window> WindowsNamed(const std::string& name);
	// A mapped window named `name` of `width` x `height` (any size when 0) that shows lit pixels,
	// or 0 after the limit. Backends may replace a window as it becomes full screen: this finds
	// the one that stays.
	Window WaitForLitWindow(const std::string& name, int width = 0, int height = 0);
	bool WaitUntilGone(Window window);
	void GetSize(Window window, int* width, int* height);
	// Where the window lies on the screen.
	void GetFrame(Window window, int* x, int* y, int* width, int* height);

	// What the window shows, 0x00RRGGBB row after row; empty when it cannot be read.
	std::vector<unsigned long> Pixels(Window window);
	static int Lit(const std::vector<unsigned long>& pixels);
	// Waits until the window shows at least `count` lit pixels outside its top left `width` x
	// `height`.
	bool WaitForLitOutside(Window window, int width, int height, int count);
	// Waits until the window shows a picture with lit pixels that differs from `before`.
	std::vector<unsigned long> WaitForNewLitPicture(Window window,
		const std::vector<unsigned long>& before = {});

	// What a window manager is told of a window and does with it.
	Window TransientFor(Window window);
	// The names of the atoms a property of the window holds.
	std::vector<std::string> AtomNames(Window window, const char* property);
	// The child of the root that holds `window`: its window manager's frame, or itself.
	Window TopLevel(Window window);
	// Where a top-level window lies among the root's children, from the bottom; -1 if nowhere.
	int StackingIndex(Window topLevel);
	// Waits until the window manager has set the window iconic (minimised) or normal.
	bool WaitForIconic(Window window, bool iconic);
	// Where the window lies on the screen, and a wait until it lies there (a window manager may
	// still be animating it into place).
	void GetPosition(Window window, int* x, int* y);
	bool WaitForPosition(Window window, int x, int y);
	// What a pager or the window manager's close button asks for (_NET_CLOSE_WINDOW).
	void RequestClose(Window window);

	Window CreateWindow(int width, int height);
	// A dock along the bottom of a screen `width` wide whose lowest `height` pixels it keeps for
	// itself (_NET_WM_STRUT_PARTIAL), as a desktop's panel does.
	Window CreatePanel(int width, int height);
	// The work area of the first desktop as the window manager tells it (x, y, width, height).
	std::vector<long> WorkArea();
	// Waits until `window` has the keyboard focus.
	bool WaitForFocus(Window window);
	// Until the window manager names `window` its active window (_NET_ACTIVE_WINDOW).
	bool WaitUntilActive(Window window);
	void Resize(Window window, int width, int height);
	void Unmap(Window window);
	void Destroy(Window window);

	// Polls until `done` holds, or gives up after a generous limit.
	static bool PollUntil(const std::function<bool()>& done);

	// Input through the XTEST extension, as xdotool gives it.
	static void Xdotool(const std::string& arguments);

private:
	void FindNamed(Window parent, const std::string& name, std::vector<Window>* found);
	// The 32-bit values, at most `most`, of a property of type `type`; none where it is not so.
	std::vector<long> Values(Window window, Atom property, Atom type, long most);

	_XDisplay* display = nullptr;
};

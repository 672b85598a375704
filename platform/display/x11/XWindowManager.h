#pragma once

#include <string>

struct _XDisplay;
union _XEvent;
struct WindowSurface;

// What a window manager is told of our windows and asked of it (ICCCM, EWMH): names, types and
// states, size hints, protocols, activation; and its messages to them. On the windows'
// connection, on the main thread.
class XWindowManager {
public:
	explicit XWindowManager(_XDisplay* connection);

	// Before the window is first mapped, so that the window manager takes it so from the start.
	// `parent`: the window it is a dialog of, or 0. `onOutput`: a full-screen window covers a
	// monitor that an output shows whole, which the window manager keeps it on.
	void Describe(unsigned long window, const WindowSurface& surface, unsigned long parent,
		bool onOutput);
	void SetTitle(unsigned long window, const std::string& title);
	// Where the window lies and how its size may change.
	void SetSizeHints(unsigned long window, const WindowSurface& surface);
	void SetFullScreen(unsigned long window, bool fullScreen, bool mapped);
	// Maps the window, and asks for the keyboard to be given to it.
	void Show(unsigned long window);
	void Withdraw(unsigned long window);
	// A message from the window manager: answers a ping; true when it asks to close the window.
	bool AsksToClose(_XEvent& event);

private:
	enum AtomName {
		wmProtocols,
		wmDeleteWindow,
		netWmPing,
		netWmPid,
		netWmName,
		utf8String,
		netWmWindowType,
		netWmWindowTypeNormal,
		netWmWindowTypeDialog,
		netWmState,
		netWmStateFullScreen,
		netWmStateModal,
		netWmStateAbove,
		netWmStateSkipTaskbar,
		netActiveWindow,
		motifWmHints,
		atomCount
	};
	// A client message to the window manager about `window`, through the root window.
	void Ask(unsigned long window, unsigned long type, long first, long second, long fourth = 0);

	_XDisplay* connection;
	unsigned long atoms[atomCount] = {};
	bool runs = false;  // a window manager runs, and activates windows when asked
};

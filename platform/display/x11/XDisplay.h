#pragma once

#include <display/Display.h>
#include <display/DisplayBackend.h>
#include <display/x11/XMonitors.h>
#include <display/x11/XWindowManager.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;
class XKeyboard;
class XPresenter;

// Windows on an X display through Xlib: several at once, full screen on a monitor, windowed, or
// drawing into a foreign X window (several windows into rectangles of the root window). The main
// thread keeps the windows and reads the input on a connection of its own; the windows' threads
// push their frames themselves, on the presenter's (XPresenter).
class XDisplay : public DisplayBackend {
public:
	// Null with `error` set when there is no display or the foreign window does not exist.
	static std::unique_ptr<XDisplay> Open(const DisplayOptions& options, std::string* error);
	~XDisplay() override;

	void GetScreenSize(int32* width, int32* height) override;
	std::vector<Monitor> Monitors() override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	std::shared_ptr<FrameBuffer> NewFrameBuffer(int32 width, int32 height) override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override;

private:
	struct Native {
		unsigned long window = 0;
		bool foreign = false;
		bool shown = false;
		bool fullScreen = false;
		std::string title;
		int32 left = 0, top = 0, width = 0, height = 0;  // as the server last told
		std::shared_ptr<FrameBuffer> targeted;           // the buffer pushed into the window
	};
	explicit XDisplay(_XDisplay* connection);
	void Translate(_XEvent& event, std::vector<InputEvent>* events);
	void TranslatePointer(_XEvent& event, std::vector<InputEvent>* events);
	void TranslateConfigure(_XEvent& event, std::vector<InputEvent>* events);
	void TranslateMessage(_XEvent& event, std::vector<InputEvent>* events);
	// The foreign window changed size.
	void ForeignResized(int32 width, int32 height, std::vector<InputEvent>* events);
	// The daemon's window is gone: its surface is asked to close, once.
	void ReportLostWindow(std::vector<InputEvent>* events);
	WindowSurface* SurfaceOf(unsigned long window);
	void Create(WindowSurface& surface, Native& native);
	void CreateForeign(WindowSurface& surface, Native& native);
	void SetFullScreenState(Native& native, bool fullScreen);
	// Over the window, unless it is full screen.
	void ShowPointer(Native& native);
	void Show(Native& native, bool shown);
	// Points the surface's buffer at the native window while it `shows`, at nothing otherwise.
	void Target(WindowSurface& surface, Native& native, bool shows);
	// After the root window changed size.
	void RepushForeign();
	// Shows the foreign window's own background where the surface was.
	void ClearForeign(WindowSurface& surface);
	std::vector<Monitor> ReadMonitors();
	// Reads the monitors again; true when they differ from those known.
	bool MonitorsChanged();
	bool IsOutput(const BRect& frame) const;

	_XDisplay* connection;          // the windows' and the input's, on the main thread
	unsigned long blankCursor = 0;  // over full-screen windows
	XWindowManager windowManager;
	std::unique_ptr<XKeyboard> keyboard;  // once a window shows: its input method takes time
	uint64 foreignWindow = 0;
	bool rootWindow = false;
	bool foreignFollowed = false;  // its events are selected
	// The window that fills the foreign window and follows its size (not so on the root window,
	// which holds one window per monitor).
	WindowSurface* foreignSurface = nullptr;
	bool lostReported = false;
	std::unique_ptr<XMonitors> xMonitors;
	// Other threads wake the main one through an eventfd rather than through the X connection:
	// a request from another thread could read the main thread's events into Xlib's queue while
	// it waits on the socket, and a server that a grab freezes would hold the wake.
	int wakeFd = -1;
	uint32 buttons = 0;
	// The last press, to count a multiple click.
	unsigned int lastButton = 0;
	unsigned long lastPressTime = 0;
	int lastPressX = 0, lastPressY = 0;
	int32 clicks = 0;
	std::map<WindowSurface*, Native> natives;
	std::mutex sizeMutex;
	int32 screenWidth = 0;
	int32 screenHeight = 0;
	std::vector<Monitor> monitors;  // under sizeMutex
	std::unique_ptr<XPresenter> presenter;
};

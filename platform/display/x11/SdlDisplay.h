#pragma once

#include <display/Display.h>
#include <display/DisplayBackend.h>
#include <display/x11/XMonitors.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// SDL's types stay opaque here, so that its headers reach no includer.
struct SDL_Window;
class XPresenter;
union SDL_Event;

// SDL2 windows on an X display: several at once, full screen on a monitor, windowed, or drawing
// into a foreign X window (several windows into rectangles of the root window). SDL keeps the
// windows and brings the input; the windows' threads push their frames themselves (XPresenter).
class SdlDisplay : public DisplayBackend {
public:
	// Null with `error` set when there is no display or the foreign window does not exist.
	static std::unique_ptr<SdlDisplay> Open(const DisplayOptions& options, std::string* error);
	~SdlDisplay() override;

	void GetScreenSize(int32* width, int32* height) override;
	std::vector<Monitor> Monitors() override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	std::shared_ptr<FrameBuffer> NewFrameBuffer(int32 width, int32 height) override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override;
	std::string Failure() const override { return failure; }

private:
	struct Native {
		SDL_Window* window = nullptr;
		bool foreign = false;
		bool shown = false;
		bool fullScreen = false;
		bool sdlFullScreen = false;  // SDL's own, on a monitor that is one of its displays
		std::string title;
		std::shared_ptr<FrameBuffer> targeted;  // the buffer pushed into the window
	};

	SdlDisplay() = default;
	// Starts SDL on the main thread, once; false when it cannot start (a failure is told).
	bool StartSdl();
	void Translate(const SDL_Event& event, std::vector<InputEvent>* events);
	// Each fills in `input` and returns the id of the SDL window it came from, or 0 when the
	// event brings nothing to route.
	uint32 TranslateMouse(const SDL_Event& event, InputEvent* input);
	uint32 TranslateKey(const SDL_Event& event, InputEvent* input);
	uint32 TranslateWindowEvent(const SDL_Event& event, InputEvent* input);
	// The daemon's window is gone: its surface is asked to close, once.
	void ReportLostWindow(std::vector<InputEvent>* events);
	std::shared_ptr<WindowSurface> SurfaceFor(uint32 windowId);
	void Create(WindowSurface& surface, Native& native);
	// Points the surface's buffer at the native window while it `shows`, at nothing otherwise.
	void Target(WindowSurface& surface, Native& native, bool shows);
	// Before the window is first mapped: full screen as the window manager sees it (EWMH), on
	// a black background.
	void PrepareFullScreen(SDL_Window* window, bool wholeDisplay);
	void FollowForeignWindow(SDL_Window* window);
	void MakeDialog(WindowSurface& surface, SDL_Window* window);
	// After the root window changed size.
	void RebindForeign();
	// Shows the foreign window's own background where the surface was.
	void ClearForeign(WindowSurface& surface);
	std::vector<Monitor> ReadMonitors();
	// Reads the monitors again; true when they differ from those known.
	bool MonitorsChanged();
	bool IsDisplay(const BRect& frame) const;
	void Fail(const std::string& why);

	uint64 foreignWindow = 0;
	bool rootWindow = false;
	SDL_Window* foreign = nullptr;  // every window draws into it, at its frame
	// The window that fills the foreign window and follows its size (not so on the root window,
	// which holds one window per monitor).
	WindowSurface* foreignSurface = nullptr;
	bool lostReported = false;
	std::unique_ptr<XMonitors> xMonitors;  // on X
	// Wakes come through an eventfd rather than an SDL event: SDL wakes its wait with a message
	// to one of its windows, which never arrives when that window is a foreign one.
	int wakeFd = -1;
	int xFd = -1;  // SDL's connection to the X server, once it has a window
	uint32 buttons = 0;
	std::map<WindowSurface*, Native> natives;
	std::map<uint32, WindowSurface*> byId;
	std::mutex sizeMutex;
	int32 screenWidth = 0;
	int32 screenHeight = 0;
	std::vector<Monitor> monitors;  // under sizeMutex
	std::unique_ptr<XPresenter> presenter;
	bool sdlStarted = false;
	std::string failure;
};

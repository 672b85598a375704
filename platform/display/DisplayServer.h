#pragma once

#include <app/MainLoop.h>
#include <app/Message.h>
#include <display/Display.h>
#include <display/DisplayBackend.h>
#include <display/WindowSurface.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The process's display: its backend, the windows' surfaces on it, and the routing of input to
// them. Windows reach it through their connections (WindowConnection) from their threads;
// BApplication::Run runs it as the main loop.
class DisplayServer : public MainLoop {
public:
	// The display that OpenDisplay chose, or a headless one.
	static DisplayServer& Get();
	static status_t Open(const DisplayOptions& options, std::string* error);

	DisplayBackend& Backend() { return *backend; }
	void GetScreenSize(int32* width, int32* height);
	bool WindowsFillScreen() const { return backend->WindowsFillScreen(); }
	// Why windows cannot reach the screen any more; empty while they can.
	std::string Failure() const { return backend->Failure(); }

	// The device scale windows take when they are made: 1 to kMaxDeviceScale, 1 until set.
	static constexpr int32 kMaxDeviceScale = 8;
	void SetDeviceScale(int32 scale);
	int32 DeviceScale() const { return deviceScale; }
	// The screen's units across each logical pixel of a window of that device scale.
	int32 FrameScale(int32 scale) const { return backend->ScalesBuffers() ? 1 : scale; }

	// Surfaces, from any thread.
	void AddSurface(const std::shared_ptr<WindowSurface>& surface);
	void RemoveSurface(const std::shared_ptr<WindowSurface>& surface);
	// Show puts the window above the others and makes it the active one; Hide passes the
	// activation on to the window below.
	void SetShown(const std::shared_ptr<WindowSurface>& surface, bool shown);
	// Makes a modal surface, before it is first shown, a dialog of `owner` (the window that shows
	// it) or, when a modal window stands above `owner`, of the topmost such; with no owner, of the
	// active window. A surface keeps the parent it took first. Returns the parent, if any.
	std::shared_ptr<WindowSurface> AdoptParent(const std::shared_ptr<WindowSurface>& surface,
		const std::shared_ptr<WindowSurface>& owner);
	// The surface of the window that `window` addresses, while it is on the display.
	std::shared_ptr<WindowSurface> SurfaceOf(const BMessenger& window);
	// `watcher` is sent kMonitorsChanged whenever the monitors change.
	void WatchMonitors(const BMessenger& watcher);
	// Tells the main thread that a surface changed or has a frame to present.
	void Wake() override { backend->Wake(); }

	// Input state, from any thread.
	void GetPointer(BPoint* where, uint32* buttons);
	// Starts a drag of `message`. When the buttons are already up it drops at once.
	void StartDrag(const BMessage& message);

	// The main loop: each round waits for input or a wake, routes the input, brings every
	// native window up to date, then calls `round`, until `round` returns false.
	void ApplicationCreated() override;
	void Run(const std::function<bool()>& round) override;
	// Returns once every looper has handled its messages and, unless the application's loop
	// has ended, the input the backend holds is routed and every shown window has presented
	// what it drew.
	void WaitUntilIdle();

private:
	explicit DisplayServer(std::unique_ptr<DisplayBackend> backend);
	using Surface = std::shared_ptr<WindowSurface>;

	void Pump();
	// True when the main thread has routed what it was given and presented what was drawn.
	bool MainThreadDone();
	void Route(InputEvent& event);
	void RouteMouse(InputEvent& event);
	void RouteKey(InputEvent& event);
	void RouteClose(const InputEvent& event);
	void PostKey(const Surface& surface, const InputEvent& event);
	void Activate(const Surface& surface);
	void ActivateTopmost();
	void Forget(const Surface& surface);
	static bool Shown(const Surface& surface);
	Surface WindowUnder(BPoint where);
	Surface TopModal();
	bool Blocked(const Surface& surface);
	void PostMouse(const Surface& surface, uint32 what, const InputEvent& event, bool exited);
	void PostDrop(const Surface& surface, BPoint where);

	std::unique_ptr<DisplayBackend> backend;
	std::atomic<int32> deviceScale = 1;
	std::mutex mutex;
	std::vector<Surface> surfaces;
	uint64 nextOrder = 1;
	bool loopEnded = false;  // the application's loop ended; nothing routes or presents
	bool updating = false;   // the backend is showing surfaces, which may be still on their way
	BPoint pointer;
	uint32 buttons = 0;
	Surface grab;    // the window that took the press, until every button is up
	Surface hover;   // the window the pointer was last over
	Surface active;  // the window that takes keys
	std::unique_ptr<BMessage> drag;
	std::vector<BMessenger> monitorWatchers;
	// The main thread's, for Pump.
	std::vector<InputEvent> events;
	std::vector<Surface> current;
};

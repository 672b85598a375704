#pragma once

#include <display/DisplayBackend.h>
#include <display/Monitor.h>
#include <display/wayland/WaylandSeat.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class WaylandConnection;
class WaylandWindow;

// Windows on a Wayland compositor, drawn in shared memory: toplevels (full screen on an output,
// or with their dialogs set as children) and popups for borderless windows opened over another.
// Where windows lie is the compositor's secret: each toplevel keeps the frame it asked for as its
// own corner of our screen, a popup lies where the compositor placed it on its parent, and
// pointer input comes back in those coordinates.
class WaylandDisplay : public DisplayBackend {
public:
	// Null with `error` set when the compositor cannot be reached or offers too little.
	static std::unique_ptr<WaylandDisplay> Open(const std::string& name, std::string* error);
	~WaylandDisplay() override;

	void GetScreenSize(int32* width, int32* height) override;
	std::vector<Monitor> Monitors() override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override;
	// Each window's buffer carries its device scale (wl_surface_set_buffer_scale), and the
	// compositor shows it at the window's logical size, crisp on an output of that scale.
	bool ScalesBuffers() const override { return true; }
	std::string Failure() const override { return failure; }

private:
	struct Native {
		std::unique_ptr<WaylandWindow> window;
		std::string title;
		bool fullScreen = false;
	};

	WaylandDisplay() = default;
	void Create(WindowSurface& surface, Native& native);
	void Destroy(WindowSurface& surface);
	// Turns what the compositor said into events; true when there was anything.
	bool Gather(std::vector<InputEvent>* events);
	void GatherNews(std::vector<InputEvent>* events);
	void GatherInput(std::vector<InputEvent>* events);
	// The window under a pointer at `where` (screen coordinates) reported for `window`.
	std::shared_ptr<WindowSurface> WindowUnder(WaylandWindow* window, BPoint where);
	bool HasPopup(const WaylandWindow* window) const;
	// The screen and the monitors from the outputs; true when the monitors changed.
	bool ReadOutputs();
	void Fail(const std::string& why);
	// The connection broke: says why, as far as libwayland tells.
	void Lost();
	// Sends what was asked; false while the compositor reads too slowly to take it all.
	bool Flush();

	std::string name;
	std::unique_ptr<WaylandConnection> connection;
	std::unique_ptr<WaylandSeat> seat;
	std::string appId;
	std::map<WindowSurface*, Native> natives;
	std::map<WaylandWindow*, WindowSurface*> byWindow;
	bool attention = false;    // a window has news, or can take a frame again
	bool sendBlocked = false;  // the socket was full: frames wait until it takes more
	int wakeFd = -1;
	std::mutex sizeMutex;
	int32 screenWidth = 0;
	int32 screenHeight = 0;
	std::vector<Monitor> monitors;  // under sizeMutex
	std::string failure;
	std::vector<WaylandSeat::Event> input;  // kept to avoid allocating
};

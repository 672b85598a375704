#pragma once

#include <support/SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

struct libdecor;
struct wl_compositor;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct zxdg_output_manager_v1;
struct zxdg_output_v1;

// A monitor as the compositor lays it out, in its logical pixels. wl_output tells its mode; only
// xdg-output tells where in the layout it lies.
struct WaylandOutput {
	wl_output* output = nullptr;
	zxdg_output_v1* placement = nullptr;
	uint32 name = 0;    // the registry's
	std::string label;  // the compositor's name for it ("HDMI-A-1"), from version 4 on
	int32 x = 0;
	int32 y = 0;
	int32 width = 0;
	int32 height = 0;
	int32 scale = 1;
	int32 modeWidth = 0;  // in device pixels
	int32 modeHeight = 0;
	int32 widthMm = 0;  // 0 when the hardware does not tell
	int32 heightMm = 0;
	int32 logicalWidth = 0;  // from xdg-output, 0 without it
	int32 logicalHeight = 0;
	bool done = false;        // the compositor has described it once
	bool* changed = nullptr;  // set when the compositor describes it anew
};

// The connection to a Wayland compositor and the globals every window needs. Main thread only.
class WaylandConnection {
public:
	// Null with `error` set when the display cannot be reached or lacks what drawing needs.
	static std::unique_ptr<WaylandConnection> Open(const std::string& name, std::string* error);
	~WaylandConnection();
	WaylandConnection(const WaylandConnection&) = delete;
	WaylandConnection& operator=(const WaylandConnection&) = delete;

	wl_display* Display() const { return display; }
	wl_compositor* Compositor() const { return compositor; }
	wl_shm* Shm() const { return shm; }
	xdg_wm_base* Shell() const { return shell; }
	// Null where the compositor draws no frames (GNOME's).
	zxdg_decoration_manager_v1* Decorations() const { return decorations; }
	// What draws frames where the compositor does not, ready on the first call; null when it
	// cannot be had.
	libdecor* Decorator();
	// The first seat, bound on the first call so that its listener hears what it says when bound;
	// null when there is none.
	wl_seat* Seat();
	// Outputs in the compositor's order; the first one is the screen of a single-screen run.
	const std::vector<std::unique_ptr<WaylandOutput>>& Outputs() const { return outputs; }
	// The output whose area holds the point, else the first one; null when there is none.
	WaylandOutput* OutputAt(int32 x, int32 y) const;
	// True once when outputs came, went or changed since the last call.
	bool TakeOutputsChanged();

	// Waits until the compositor has answered everything asked so far.
	bool Roundtrip();

private:
	WaylandConnection() = default;
	static void Global(void* data, wl_registry* registry, uint32 name, const char* interface,
		uint32 version);
	static void GlobalRemoved(void* data, wl_registry* registry, uint32 name);
	void AddOutput(uint32 name, uint32 version);
	void Place(WaylandOutput& output);

	wl_display* display = nullptr;
	wl_registry* registry = nullptr;
	wl_compositor* compositor = nullptr;
	wl_shm* shm = nullptr;
	xdg_wm_base* shell = nullptr;
	zxdg_output_manager_v1* placements = nullptr;
	zxdg_decoration_manager_v1* decorations = nullptr;
	libdecor* decorator = nullptr;
	wl_seat* seat = nullptr;
	uint32 seatName = 0;
	uint32 seatVersion = 0;
	std::vector<std::unique_ptr<WaylandOutput>> outputs;
	bool outputsChanged = false;
};

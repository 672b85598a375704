#pragma once

#include <display/wayland/ShmBufferPool.h>
#include <graphics/Damage.h>
#include <graphics/IntRect.h>

#include <string>
#include <vector>

class WaylandConnection;
struct libdecor;
struct libdecor_configuration;
struct libdecor_frame;
struct wl_callback;
struct wl_output;
struct wl_seat;
struct wl_surface;
struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

// One surface on the compositor in one of xdg-shell's roles: a toplevel, or a popup placed
// relative to its parent. It shows frames from its buffer pool, paced by frame callbacks. A
// framed toplevel has the compositor's frame where it offers xdg-decoration, else one that
// libdecor draws around it (title, close button, moving and resizing).
class WaylandWindow {
public:
	// What the compositor asked of the window since its owner last took it.
	struct News {
		bool sized = false;  // the compositor chose `width` x `height`
		int32 width = 0;
		int32 height = 0;
		bool moved = false;  // a popup was placed at `x`, `y` of its parent
		int32 x = 0;
		int32 y = 0;
		bool closeRequested = false;
		bool dismissed = false;  // a popup was taken down
	};

	// `attention` is set whenever there is news, or the compositor is ready for an owed frame.
	WaylandWindow(WaylandConnection& connection, bool* attention);
	~WaylandWindow();
	WaylandWindow(const WaylandWindow&) = delete;
	WaylandWindow& operator=(const WaylandWindow&) = delete;

	// The window of one of our surfaces; null for any other (a frame of libdecor's).
	static WaylandWindow* Of(wl_surface* surface);

	// One of the roles, once, right after construction. A popup's `area` is relative to the parent's surface;
	// `grabSerial` is that of the input that opened it (0: no grab).
	void MakeToplevel(const std::string& title, const std::string& appId, WaylandWindow* parent,
		bool framed);
	void MakePopup(WaylandWindow& parent, const IntRect& area, wl_seat* seat, uint32 grabSerial);

	void SetTitle(const std::string& title);
	// The compositor keeps the window at this size (and may float it).
	void SetFixedSize(int32 width, int32 height);
	// Full screen on `output`, or not with null.
	void SetFullScreen(wl_output* output);

	wl_surface* Surface() const { return surface; }
	bool IsPopup() const { return popup != nullptr; }
	// The toplevel at the root of a chain of popups.
	WaylandWindow* Toplevel() { return parent != nullptr ? parent->Toplevel() : this; }
	// True for a popup opened on this window, or on one of its popups.
	bool IsPopupOf(const WaylandWindow* window) const
	{
		return parent != nullptr && (parent == window || parent->IsPopupOf(window));
	}
	// False while no frame of this size has been shown: the next one must be whole.
	bool ShowsSize(int32 width, int32 height) const;
	// True when the compositor is ready for a frame.
	bool CanPresent() const { return configured && frame == nullptr; }
	// Shows the `dirty` parts of `pixels` (the whole picture, `width` pixels a row), each
	// `scale` x `scale` of them one pixel of the surface, which the compositor shows at the
	// output's own scale. False while the compositor holds every buffer, and the frame is still
	// owed; false with `error` set when no buffer can be had.
	bool Present(const uint32* pixels, int32 width, int32 height, int32 scale, const Damage& dirty,
		std::string* error);
	News TakeNews();

private:
	static void SurfaceConfigured(void* data, xdg_surface* xdgSurface, uint32 serial);
	static void ToplevelConfigured(void* data, xdg_toplevel* toplevel, int32 width, int32 height,
		struct wl_array* states);
	static void ToplevelClosed(void* data, xdg_toplevel* toplevel);
	static void PopupConfigured(void* data, xdg_popup* popup, int32 x, int32 y, int32 width,
		int32 height);
	static void PopupDone(void* data, xdg_popup* popup);
	static void FrameDone(void* data, wl_callback* callback, uint32 time);
	static void FrameConfigured(libdecor_frame* frame, libdecor_configuration* configuration,
		void* data);
	static void FrameClosed(libdecor_frame* frame, void* data);
	static void FrameCommitted(libdecor_frame* frame, void* data);
	static void FramePopupsDismissed(libdecor_frame* frame, const char* seat, void* data);
	void MakeXdgSurface();
	void MakeDecorated(libdecor& decorator, const std::string& title, const std::string& appId,
		WaylandWindow* parent);
	// libdecor's frame around content of that size, in the surface's units.
	void CommitFrame(int32 width, int32 height, libdecor_configuration* configuration);
	xdg_surface* XdgSurface() const;
	xdg_toplevel* XdgToplevel() const;
	void Ready();

	WaylandConnection& connection;
	bool* attention;
	wl_surface* surface = nullptr;
	xdg_surface* xdgSurface = nullptr;
	xdg_toplevel* toplevel = nullptr;
	xdg_popup* popup = nullptr;
	zxdg_toplevel_decoration_v1* decoration = nullptr;
	libdecor_frame* decorated = nullptr;  // owns the xdg objects of a toplevel it frames
	int32 contentWidth = 0;               // of a decorated one, in the surface's units
	int32 contentHeight = 0;
	int32 fixedWidth = 0;  // 0 while the window may be resized
	int32 fixedHeight = 0;
	int parentOffsetX = 0;  // where a popup's parent's content lies in its frame
	int parentOffsetY = 0;
	WaylandWindow* parent = nullptr;  // a popup's
	wl_callback* frame = nullptr;     // the compositor has not yet shown the last frame
	bool configured = false;
	bool owed = false;  // a frame waits for the compositor
	int32 shownWidth = 0;
	int32 shownHeight = 0;
	int32 shownScale = 1;
	News pending;  // of the configure sequence under way
	News news;
	ShmBufferPool buffers;
	// Kept to present without allocating: what changed, and the rectangles the compositor is told.
	std::vector<IntRect> changed;
	std::vector<IntRect> damage;
};

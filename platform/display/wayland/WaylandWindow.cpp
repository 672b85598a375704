/*
 * Gives a Wayland surface its role as a toplevel or popup, takes in what the compositor asks of
 * it, and shows frames from shared-memory buffers. A window is constructed, given one role, and
 * may present only after its first configure. Toplevel and popup configures gather in `pending`,
 * and the closing surface configure moves them to `news`; libdecor's single configure writes
 * `news` directly. Present marks a frame as owed until a buffer is found for it, and frame
 * callbacks and the buffer pool both wake the owner through Ready, which raises the shared
 * `attention` flag only while a frame is owed.
 */
#include <display/wayland/WaylandWindow.h>

#include <display/wayland/DamageRequests.h>
#include <display/wayland/WaylandConnection.h>

#include <libdecor.h>
#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>

namespace {

// Tells our surfaces from those of the frames libdecor draws.
const char* const kOurs = "bevelk";

}  // namespace

WaylandWindow::WaylandWindow(WaylandConnection& connection, bool* attention)
	: connection(connection), attention(attention), buffers(connection.Shm(), [this] { Ready(); })
{
	surface = wl_compositor_create_surface(connection.Compositor());
	wl_surface_set_user_data(surface, this);
	// The tag is compared by the address of `kOurs`, not by its text, so no other library's tag
	// can match it.
	wl_proxy_set_tag(reinterpret_cast<wl_proxy*>(surface), &kOurs);
}

WaylandWindow* WaylandWindow::Of(wl_surface* surface)
{
	// The tag must be checked before the cast: the user data of a surface made by libdecor is not
	// a WaylandWindow.
	if (surface == nullptr || wl_proxy_get_tag(reinterpret_cast<wl_proxy*>(surface)) != &kOurs)
		return nullptr;
	return static_cast<WaylandWindow*>(wl_surface_get_user_data(surface));
}

void WaylandWindow::MakeXdgSurface()
{
	xdgSurface = xdg_wm_base_get_xdg_surface(connection.Shell(), surface);
	// The listener is static because libwayland keeps the pointer to it rather than a copy.
	static const xdg_surface_listener listener = {SurfaceConfigured};
	xdg_surface_add_listener(xdgSurface, &listener, this);
}

xdg_surface* WaylandWindow::XdgSurface() const
{
	// For a decorated window `xdgSurface` stays null and libdecor holds the real one, so other
	// windows' code must ask here instead of reading the field.
	return decorated != nullptr ? libdecor_frame_get_xdg_surface(decorated) : xdgSurface;
}

xdg_toplevel* WaylandWindow::XdgToplevel() const
{
	return decorated != nullptr ? libdecor_frame_get_xdg_toplevel(decorated) : toplevel;
}

// Order matters: xdg-shell wants the decoration gone before its toplevel, the role object before
// its xdg_surface, and that before the wl_surface. A decorated window has null xdg pointers here,
// so only the libdecor reference is dropped. Destroying a waiting frame callback keeps FrameDone
// from running on a dead window.
WaylandWindow::~WaylandWindow()
{
	if (frame != nullptr)
		wl_callback_destroy(frame);
	if (popup != nullptr)
		xdg_popup_destroy(popup);
	if (decoration != nullptr)
		zxdg_toplevel_decoration_v1_destroy(decoration);
	if (toplevel != nullptr)
		xdg_toplevel_destroy(toplevel);
	if (xdgSurface != nullptr)
		xdg_surface_destroy(xdgSurface);
	if (decorated != nullptr)
		libdecor_frame_unref(decorated);
	wl_surface_destroy(surface);
}

void WaylandWindow::MakeToplevel(const std::string& title, const std::string& appId,
	WaylandWindow* parentWindow, bool framed)
{
	// The compositor's own decorations come first, then libdecor. With neither, a framed window
	// falls through to a plain toplevel without a frame.
	if (framed && connection.Decorations() == nullptr) {
		if (libdecor* decorator = connection.Decorator())
			return MakeDecorated(*decorator, title, appId, parentWindow);
	}
	MakeXdgSurface();
	toplevel = xdg_surface_get_toplevel(xdgSurface);
	// Bound at version 2: bounds and capabilities never come.
	static const xdg_toplevel_listener listener = {ToplevelConfigured, ToplevelClosed, nullptr,
		nullptr};
	xdg_toplevel_add_listener(toplevel, &listener, this);
	xdg_toplevel_set_title(toplevel, title.c_str());
	xdg_toplevel_set_app_id(toplevel, appId.c_str());
	// The parent may itself be a popup, which has no xdg_toplevel, so the root of its chain is
	// used.
	if (parentWindow != nullptr)
		xdg_toplevel_set_parent(toplevel, parentWindow->Toplevel()->XdgToplevel());
	if (framed && connection.Decorations() != nullptr) {
		// Asked for before any buffer is attached, as xdg-decoration demands.
		decoration =
			zxdg_decoration_manager_v1_get_toplevel_decoration(connection.Decorations(), toplevel);
		zxdg_toplevel_decoration_v1_set_mode(decoration,
			ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
	}
	// The first commit has no buffer: it asks for the first configure.
	wl_surface_commit(surface);
}

void WaylandWindow::MakeDecorated(libdecor& decorator, const std::string& title,
	const std::string& appId, WaylandWindow* parentWindow)
{
	// Its reserved members stay null.
	static libdecor_frame_interface frameInterface = [] {
		libdecor_frame_interface calls{};
		calls.configure = FrameConfigured;
		calls.close = FrameClosed;
		calls.commit = FrameCommitted;
		calls.dismiss_popup = FramePopupsDismissed;
		return calls;
	}();
	// libdecor makes the xdg_surface and toplevel on our surface itself. MakeXdgSurface must not
	// run as well, since a surface takes only one role.
	decorated = libdecor_decorate(&decorator, surface, &frameInterface, this);
	libdecor_frame_set_title(decorated, title.c_str());
	libdecor_frame_set_app_id(decorated, appId.c_str());
	// libdecor can link only frames of its own, so a parent without one is left out.
	if (parentWindow != nullptr && parentWindow->Toplevel()->decorated != nullptr)
		libdecor_frame_set_parent(decorated, parentWindow->Toplevel()->decorated);
	// Stands in for the empty first commit of the plain path; FrameConfigured answers later.
	libdecor_frame_map(decorated);
}

void WaylandWindow::MakePopup(WaylandWindow& parentWindow, const IntRect& area, wl_seat* seat,
	uint32 grabSerial)
{
	parent = &parentWindow;
	MakeXdgSurface();
	// A popup is placed on its parent's frame, which libdecor's may reach past the content.
	if (parent->decorated != nullptr)
		libdecor_frame_translate_coordinate(parent->decorated, 0, 0, &parentOffsetX,
			&parentOffsetY);
	xdg_positioner* positioner = xdg_wm_base_create_positioner(connection.Shell());
	// xdg-shell treats a size of zero as a protocol error, hence at least 1 x 1.
	xdg_positioner_set_size(positioner, std::max(area.Width(), 1), std::max(area.Height(), 1));
	// The anchor must lie on the parent; what the popup's corner lies beyond it is an offset.
	const int32 x = std::clamp(area.left, 0, std::max(parent->shownWidth - 1, 0));
	// A parent that has shown nothing yet has height 0; the inner max keeps the upper bound at 0,
	// as clamp needs it no lower than the lower one.
	const int32 y = std::clamp(area.top, 0, std::max(parent->shownHeight - 1, 0));
	xdg_positioner_set_anchor_rect(positioner, x + parentOffsetX, y + parentOffsetY, 1, 1);
	// With 600 rows shown and `area.top` at 620, the anchor is 599 and the offset 21, which add up
	// to 620 again.
	xdg_positioner_set_offset(positioner, area.left - x, area.top - y);
	xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
	xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
	xdg_positioner_set_constraint_adjustment(positioner,
		XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X
			| XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
	popup = xdg_surface_get_popup(xdgSurface, parent->XdgSurface(), positioner);
	xdg_positioner_destroy(positioner);
	static const xdg_popup_listener listener = {PopupConfigured, PopupDone, nullptr};
	xdg_popup_add_listener(popup, &listener, this);
	// The grab has to be requested before the popup is mapped, so it precedes the commit.
	if (seat != nullptr && grabSerial != 0)
		xdg_popup_grab(popup, seat, grabSerial);
	wl_surface_commit(surface);
}

void WaylandWindow::SetTitle(const std::string& title)
{
	if (decorated != nullptr)
		libdecor_frame_set_title(decorated, title.c_str());
	else if (toplevel != nullptr)
		xdg_toplevel_set_title(toplevel, title.c_str());
}

void WaylandWindow::SetFixedSize(int32 width, int32 height)
{
	// Needs the role to be made already; on a popup the call does nothing. The size is also
	// remembered here because FrameConfigured answers with it, whatever size libdecor proposes.
	if (decorated != nullptr) {
		fixedWidth = width;
		fixedHeight = height;
		libdecor_frame_set_min_content_size(decorated, width, height);
		libdecor_frame_set_max_content_size(decorated, width, height);
		libdecor_frame_unset_capabilities(decorated,
			libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
		return;
	}
	if (toplevel == nullptr)
		return;
	xdg_toplevel_set_min_size(toplevel, width, height);
	xdg_toplevel_set_max_size(toplevel, width, height);
}

void WaylandWindow::SetFullScreen(wl_output* output)
{
	if (decorated != nullptr) {
		if (output != nullptr)
			libdecor_frame_set_fullscreen(decorated, output);
		else
			libdecor_frame_unset_fullscreen(decorated);
		return;
	}
	if (toplevel == nullptr)
		return;
	if (output != nullptr)
		xdg_toplevel_set_fullscreen(toplevel, output);
	else
		xdg_toplevel_unset_fullscreen(toplevel);
}

bool WaylandWindow::ShowsSize(int32 width, int32 height) const
{
	return shownWidth == width && shownHeight == height;
}

bool WaylandWindow::Present(const uint32* pixels, int32 width, int32 height, int32 scale,
	const Damage& dirty, std::string* error)
{
	// Until the compositor is ready the frame is owed, and its readiness wakes the caller.
	owed = true;
	if (!CanPresent() || width <= 0 || height <= 0)
		return false;
	ShmBufferPool::Buffer* buffer = buffers.Take(width, height, error);
	if (buffer == nullptr)
		return false;
	owed = false;
	// Edges are inclusive: a width of 800 gives a right edge of 799.
	const IntRect whole{0, 0, width - 1, height - 1};
	changed.clear();
	damage.clear();
	// Zeroing `shownWidth` makes ShowsSize fail below, so a change of scale sends the whole
	// picture and a new opaque region even when the pixel size is the same.
	if (scale != shownScale) {
		wl_surface_set_buffer_scale(surface, scale);
		shownScale = scale;
		shownWidth = 0;
	}
	if (!ShowsSize(width, height)) {
		// Every pixel is opaque: what lies below needs no drawing, and compositors that blend
		// (weston) take the unused byte of 0x00RRGGBB for no alpha.
		wl_region* opaque = wl_compositor_create_region(connection.Compositor());
		// Regions are in surface units: 1600 x 1200 pixels at scale 2 cover 800 x 600.
		wl_region_add(opaque, 0, 0, width / scale, height / scale);
		wl_surface_set_opaque_region(surface, opaque);
		wl_region_destroy(opaque);
	}
	if (ShowsSize(width, height)) {
		// The buffers copy what changed; the compositor is told of it in a few rectangles.
		for (const IntRect& rect : dirty) {
			const IntRect inside = rect.Intersect(whole);
			if (!inside.IsEmpty())
				changed.push_back(inside);
		}
		DamageRequests(changed.data(), changed.data() + changed.size(), whole, kMostDamageRequests,
			&damage);
	} else {
		changed.push_back(whole);
		damage.push_back(whole);
	}
	// When the owner picks a size libdecor has not been told of, its frame is fitted first. There
	// is no configure to answer, hence the null.
	if (decorated != nullptr && (width / scale != contentWidth || height / scale != contentHeight))
		CommitFrame(width / scale, height / scale, nullptr);
	buffers.Write(buffer, pixels, changed);
	buffers.Attach(buffer, surface, changed, damage);
	// A frame callback belongs to the next commit, so it is requested before it. Until FrameDone
	// clears `frame`, CanPresent refuses another frame.
	frame = wl_surface_frame(surface);
	static const wl_callback_listener listener = {FrameDone};
	wl_callback_add_listener(frame, &listener, this);
	wl_surface_commit(surface);
	shownWidth = width;
	shownHeight = height;
	return true;
}

// Reading empties the news, but leaves `pending` alone, so a configure sequence half received is
// not lost.
WaylandWindow::News WaylandWindow::TakeNews()
{
	News taken = news;
	news = News();
	return taken;
}

void WaylandWindow::SurfaceConfigured(void* data, xdg_surface* xdgSurface, uint32 serial)
{
	auto* self = static_cast<WaylandWindow*>(data);
	// The configure must be acknowledged before the commit that responds to it.
	xdg_surface_ack_configure(xdgSurface, serial);
	self->configured = true;
	// Only flagged parts are copied, so an untaken close or an earlier size survives a configure
	// that brings none. Of two sizes not yet taken, the later wins.
	if (self->pending.sized) {
		self->news.sized = true;
		self->news.width = self->pending.width;
		self->news.height = self->pending.height;
	}
	if (self->pending.moved) {
		self->news.moved = true;
		self->news.x = self->pending.x;
		self->news.y = self->pending.y;
	}
	self->pending = News();
	*self->attention = true;
}

void WaylandWindow::ToplevelConfigured(void* data, xdg_toplevel*, int32 width, int32 height,
	wl_array*)
{
	// Zero leaves the size to us.
	if (width <= 0 || height <= 0)
		return;
	auto* self = static_cast<WaylandWindow*>(data);
	self->pending.sized = true;
	self->pending.width = width;
	self->pending.height = height;
}

void WaylandWindow::ToplevelClosed(void* data, xdg_toplevel*)
{
	auto* self = static_cast<WaylandWindow*>(data);
	// A close is no part of a configure sequence, so it skips `pending`.
	self->news.closeRequested = true;
	*self->attention = true;
}

void WaylandWindow::PopupConfigured(void* data, xdg_popup*, int32 x, int32 y, int32, int32)
{
	auto* self = static_cast<WaylandWindow*>(data);
	self->pending.moved = true;
	// Undoes the shift MakePopup added: with a parent offset of 10, a popup placed at 60 is
	// reported at 50 of the content.
	self->pending.x = x - self->parentOffsetX;
	self->pending.y = y - self->parentOffsetY;
}

void WaylandWindow::PopupDone(void* data, xdg_popup*)
{
	auto* self = static_cast<WaylandWindow*>(data);
	self->news.dismissed = true;
	*self->attention = true;
}

void WaylandWindow::FrameDone(void* data, wl_callback* callback, uint32)
{
	auto* self = static_cast<WaylandWindow*>(data);
	wl_callback_destroy(callback);
	// Cleared before Ready, so that CanPresent already holds for the woken owner, and the
	// destructor does not destroy the callback twice.
	self->frame = nullptr;
	self->Ready();
}

void WaylandWindow::Ready()
{
	// A frame shown and nothing waiting: no need to wake anyone.
	if (owed)
		*attention = true;
}

void WaylandWindow::CommitFrame(int32 width, int32 height, libdecor_configuration* configuration)
{
	contentWidth = width;
	contentHeight = height;
	// Before any size is known both are 0 and libdecor gets 1 x 1. The content size stays recorded
	// as 0, so the first Present at 800 x 600 differs and commits the frame anew.
	libdecor_state* state = libdecor_state_new(std::max(width, 1), std::max(height, 1));
	libdecor_frame_commit(decorated, state, configuration);
	libdecor_state_free(state);
}

void WaylandWindow::FrameConfigured(libdecor_frame* frame, libdecor_configuration* configuration,
	void* data)
{
	auto* self = static_cast<WaylandWindow*>(data);
	int width = 0, height = 0;
	// A fixed window repeats its own size and reports no news, as nothing changes for the owner.
	if (self->fixedWidth > 0) {
		width = self->fixedWidth;
		height = self->fixedHeight;
	} else if (libdecor_configuration_get_content_size(configuration, frame, &width, &height)
		&& width > 0 && height > 0) {
		self->news.sized = true;
		self->news.width = width;
		self->news.height = height;
	} else {
		// Zero leaves the size to us.
		width = self->contentWidth;
		height = self->contentHeight;
	}
	// Handing the configuration back is what acknowledges it, so this happens in all three cases.
	self->CommitFrame(width, height, configuration);
	self->configured = true;
	*self->attention = true;
}

void WaylandWindow::FrameClosed(libdecor_frame*, void* data)
{
	ToplevelClosed(data, nullptr);
}

void WaylandWindow::FrameCommitted(libdecor_frame*, void* data)
{
	// libdecor asks for this when its own changes need a commit of the content surface to take
	// effect.
	wl_surface_commit(static_cast<WaylandWindow*>(data)->surface);
}

// Our popups hear of their dismissal from the compositor itself.
void WaylandWindow::FramePopupsDismissed(libdecor_frame*, const char*, void*) {}

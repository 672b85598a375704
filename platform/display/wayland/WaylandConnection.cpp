/*
 * Connects to the compositor, binds the globals it announces and keeps the list of outputs
 * current. Open needs two round trips: the first brings the globals, which Global binds, and the
 * second the events of the objects just bound. The output listeners gather values in the
 * WaylandOutput they get as `data`, and OutputDone turns them into a size and raises the
 * connection's `outputsChanged`, which TakeOutputsChanged clears. Listeners run only while events
 * are dispatched, in Roundtrip or by the code that waits for input.
 */
#include <display/wayland/WaylandConnection.h>

#include <libdecor.h>
#include <wayland-client.h>
#include <xdg-decoration-unstable-v1-client-protocol.h>
#include <xdg-output-unstable-v1-client-protocol.h>
#include <xdg-shell-client-protocol.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// A compositor may take a client that leaves pings unanswered for hung, so the same serial goes
// straight back.
void Ping(void*, xdg_wm_base* shell, uint32 serial)
{
	xdg_wm_base_pong(shell, serial);
}

const xdg_wm_base_listener kShellListener = {Ping};

void DecoratorFailed(libdecor*, libdecor_error, const char* message)
{
	// The window goes on without its frame.
	std::fprintf(stderr, "%s: window frame: %s\n", program_invocation_short_name, message);
}

libdecor_interface kDecoratorInterface = [] {
	libdecor_interface calls{};
	calls.error = DecoratorFailed;
	return calls;
}();

void OutputGeometry(void* data, wl_output*, int32 x, int32 y, int32 widthMm, int32 heightMm, int32,
	const char*, const char*, int32)
{
	auto* output = static_cast<WaylandOutput*>(data);
	// Once xdg-output places the output, its position counts, and a later geometry event must not
	// overwrite it.
	if (output->placement == nullptr) {
		output->x = x;
		output->y = y;
	}
	output->widthMm = std::max(widthMm, 0);
	output->heightMm = std::max(heightMm, 0);
}

void OutputMode(void* data, wl_output*, uint32 flags, int32 width, int32 height, int32)
{
	// A compositor may list modes that are not in use.
	if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
		return;
	auto* output = static_cast<WaylandOutput*>(data);
	output->modeWidth = width;
	output->modeHeight = height;
}

void OutputName(void* data, wl_output*, const char* name)
{
	// Replaces the label that AddOutput made from the registry name.
	static_cast<WaylandOutput*>(data)->label = name;
}

// Unused, but the entry must not be null: libwayland aborts when an event arrives for a null
// listener function.
void OutputDescription(void*, wl_output*, const char*) {}

void OutputScale(void* data, wl_output*, int32 factor)
{
	static_cast<WaylandOutput*>(data)->scale = factor;
}

void OutputDone(void* data, wl_output*)
{
	auto* output = static_cast<WaylandOutput*>(data);
	// Without xdg-output the size comes from the mode: 3840 at scale 2 gives 1920. With it, the
	// logical size is taken as it is, which also suits fractional scales. The lower bound of 1
	// keeps the division from failing.
	const int32 scale = std::max(output->scale, 1);
	output->width = output->logicalWidth > 0 ? output->logicalWidth : output->modeWidth / scale;
	output->height = output->logicalHeight > 0 ? output->logicalHeight : output->modeHeight / scale;
	output->done = true;
	*output->changed = true;
}

void PlacementPosition(void* data, zxdg_output_v1*, int32 x, int32 y)
{
	auto* output = static_cast<WaylandOutput*>(data);
	output->x = x;
	output->y = y;
}

void PlacementSize(void* data, zxdg_output_v1*, int32 width, int32 height)
{
	auto* output = static_cast<WaylandOutput*>(data);
	// Kept apart from `width` and `height`, which change only in OutputDone, once the whole
	// description is in.
	output->logicalWidth = width;
	output->logicalHeight = height;
}

// From version 3 on wl_output's done ends each description; before, this one does.
void PlacementDone(void* data, zxdg_output_v1*)
{
	// OutputDone uses only `data`, so null will do for the wl_output.
	OutputDone(data, nullptr);
}

void PlacementName(void*, zxdg_output_v1*, const char*) {}
void PlacementDescription(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kPlacementListener = {PlacementPosition, PlacementSize, PlacementDone,
	PlacementName, PlacementDescription};

// The entries follow the protocol's order of events, in which done comes before scale.
const wl_output_listener kOutputListener = {OutputGeometry, OutputMode, OutputDone, OutputScale,
	OutputName, OutputDescription};

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Open(const std::string& name,
	std::string* error)
{
	// Owned from the start, so an early return cleans up through the destructor, which copes with
	// members still null.
	std::unique_ptr<WaylandConnection> connection(new WaylandConnection);
	connection->display = wl_display_connect(name.c_str());
	if (connection->display == nullptr) {
		*error = "cannot connect to the Wayland display '" + name + "'";
		return nullptr;
	}
	connection->registry = wl_display_get_registry(connection->display);
	static const wl_registry_listener listener = {Global, GlobalRemoved};
	wl_registry_add_listener(connection->registry, &listener, connection.get());
	// The globals, then what the outputs say of themselves.
	if (!connection->Roundtrip() || !connection->Roundtrip()) {
		*error = "the Wayland display '" + name + "' broke the connection";
		return nullptr;
	}
	// Names only the first thing lacking. Global leaves a wl_compositor below version 4 or a
	// wl_output below 2 unbound, so those count as missing too. Seat, decorations and xdg-output
	// are optional.
	const char* missing = connection->compositor == nullptr ? "wl_compositor 4"
		: connection->shm == nullptr                        ? "wl_shm"
		: connection->shell == nullptr                      ? "xdg_wm_base"
		: connection->outputs.empty()                       ? "an output"
															: nullptr;
	if (missing != nullptr) {
		*error = "the Wayland display '" + name + "' offers no " + missing;
		return nullptr;
	}
	return connection;
}

WaylandConnection::~WaylandConnection()
{
	if (display == nullptr)
		return;
	// Every proxy belongs to the display, so all of them go before it is disconnected.
	for (auto& output : outputs) {
		if (output->placement != nullptr)
			zxdg_output_v1_destroy(output->placement);
		wl_output_destroy(output->output);
	}
	if (placements != nullptr)
		zxdg_output_manager_v1_destroy(placements);
	if (decorations != nullptr)
		zxdg_decoration_manager_v1_destroy(decorations);
	if (decorator != nullptr)
		libdecor_unref(decorator);
	if (seat != nullptr)
		wl_seat_destroy(seat);
	if (shell != nullptr)
		xdg_wm_base_destroy(shell);
	if (shm != nullptr)
		wl_shm_destroy(shm);
	if (compositor != nullptr)
		wl_compositor_destroy(compositor);
	if (registry != nullptr)
		wl_registry_destroy(registry);
	wl_display_disconnect(display);
}

libdecor* WaylandConnection::Decorator()
{
	if (decorator == nullptr) {
		// Its globals, then its plugin's.
		decorator = libdecor_new(display, &kDecoratorInterface);
		if (decorator != nullptr && !(Roundtrip() && Roundtrip()))
			return nullptr;
	}
	return decorator;
}

// Dispatches what arrives while it waits, so the listeners run inside this call and `outputs` may
// lose or gain elements under the caller.
bool WaylandConnection::Roundtrip()
{
	return wl_display_roundtrip(display) >= 0;
}

wl_seat* WaylandConnection::Seat()
{
	// Global only notes the name and version; events sent before the caller adds a listener would
	// be lost.
	if (seat == nullptr && seatName != 0)
		seat = static_cast<wl_seat*>(
			wl_registry_bind(registry, seatName, &wl_seat_interface, seatVersion));
	return seat;
}

WaylandOutput* WaylandConnection::OutputAt(int32 x, int32 y) const
{
	// The right and bottom edges are outside: of two outputs 1920 wide side by side, x = 1920 is
	// on the second. An output not yet described has no width and holds no point.
	for (const auto& output : outputs) {
		if (x >= output->x && x < output->x + output->width && y >= output->y
			&& y < output->y + output->height)
			return output.get();
	}
	return outputs.empty() ? nullptr : outputs.front().get();
}

void WaylandConnection::Global(void* data, wl_registry* registry, uint32 name,
	const char* interface, uint32 version)
{
	auto* self = static_cast<WaylandConnection*>(data);
	// Binding above the offered version is a protocol error, and binding above the wanted one
	// could bring events the listeners have no entry for. An xdg_wm_base offered at 6 is bound at
	// 2, one offered at 1 at 1.
	auto bind = [&](const wl_interface* type, uint32 wanted) {
		return wl_registry_bind(registry, name, type, std::min(version, wanted));
	};
	// wl_compositor 4 damages in buffer coordinates.
	if (std::strcmp(interface, wl_compositor_interface.name) == 0 && version >= 4)
		self->compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
	else if (std::strcmp(interface, wl_shm_interface.name) == 0)
		self->shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
	else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
		self->shell = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 2));
		xdg_wm_base_add_listener(self->shell, &kShellListener, nullptr);
	} else if (std::strcmp(interface, wl_seat_interface.name) == 0 && self->seatName == 0) {
		self->seatName = name;
		self->seatVersion = std::min(version, 5u);
	} else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
		// wl_output sends done and scale only from version 2 on.
		self->AddOutput(name, version);
	} else if (std::strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0) {
		self->decorations = static_cast<zxdg_decoration_manager_v1*>(
			bind(&zxdg_decoration_manager_v1_interface, 1));
	} else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
		self->placements =
			static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3));
		// The manager may be announced after some outputs, whose Place in AddOutput then did
		// nothing; those announced later are placed there.
		for (auto& output : self->outputs)
			self->Place(*output);
	}
}

void WaylandConnection::AddOutput(uint32 name, uint32 version)
{
	auto output = std::make_unique<WaylandOutput>();
	output->name = name;
	output->label = "output-" + std::to_string(name);
	output->changed = &outputsChanged;
	output->output = static_cast<wl_output*>(
		wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
	// The listeners keep this raw pointer. The output lives on the heap, so it stays valid when
	// the vector grows or the unique_ptr moves.
	wl_output_add_listener(output->output, &kOutputListener, output.get());
	Place(*output);
	outputs.push_back(std::move(output));
}

void WaylandConnection::Place(WaylandOutput& output)
{
	// Called from both AddOutput and Global, so a missing manager or an output already placed is
	// no error.
	if (placements == nullptr || output.placement != nullptr)
		return;
	output.placement = zxdg_output_manager_v1_get_xdg_output(placements, output.output);
	zxdg_output_v1_add_listener(output.placement, &kPlacementListener, &output);
}

bool WaylandConnection::TakeOutputsChanged()
{
	// Several changes between two calls count as one.
	const bool changed = outputsChanged;
	outputsChanged = false;
	return changed;
}

void WaylandConnection::GlobalRemoved(void* data, wl_registry*, uint32 name)
{
	auto* self = static_cast<WaylandConnection*>(data);
	// The name may be that of any global; one that matches no output is ignored. Pointers got from
	// Outputs or OutputAt to the erased output dangle afterwards.
	std::erase_if(self->outputs, [self, name](const std::unique_ptr<WaylandOutput>& output) {
		if (output->name != name)
			return false;
		// The proxies go before erase_if frees the output, since their listeners hold its address;
		// libwayland drops events still queued for a destroyed proxy.
		if (output->placement != nullptr)
			zxdg_output_v1_destroy(output->placement);
		wl_output_destroy(output->output);
		self->outputsChanged = true;
		return true;
	});
}

#include <display/wayland/WaylandDisplay.h>

#include <display/BackendModule.h>
#include <display/WindowSurface.h>
#include <display/wayland/WaylandConnection.h>
#include <display/wayland/WaylandWindow.h>

#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

std::unique_ptr<WaylandDisplay> WaylandDisplay::Open(const std::string& name, std::string* error)
{
	std::unique_ptr<WaylandDisplay> display(new WaylandDisplay);
	display->name = name;
	display->connection = WaylandConnection::Open(name, error);
	if (display->connection == nullptr)
		return nullptr;
	display->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
	if (display->wakeFd < 0) {
		*error = std::string("cannot wait for the Wayland display: ") + std::strerror(errno);
		return nullptr;
	}
	if (wl_seat* seat = display->connection->Seat())
		display->seat = std::make_unique<WaylandSeat>(seat, display->connection->Compositor(),
			display->connection->Shm());
	// Compositors match windows to desktop entries by the program's name.
	display->appId = program_invocation_short_name;
	display->connection->TakeOutputsChanged();
	display->ReadOutputs();
	return display;
}

WaylandDisplay::~WaylandDisplay()
{
	natives.clear();
	seat.reset();
	if (connection != nullptr)
		wl_display_flush(connection->Display());
	connection.reset();
	if (wakeFd >= 0)
		close(wakeFd);
}

bool WaylandDisplay::ReadOutputs()
{
	// The screen reaches from the layout's origin to the farthest output edges.
	int32 width = 0, height = 0;
	std::vector<Monitor> now;
	for (const auto& output : connection->Outputs()) {
		if (!output->done)
			continue;
		Monitor monitor;
		monitor.name = output->label;
		monitor.left = output->x;
		monitor.top = output->y;
		monitor.width = output->width;
		monitor.height = output->height;
		monitor.widthMm = output->widthMm;
		monitor.heightMm = output->heightMm;
		// In logical pixels over the physical size: a scaled output counts as less dense.
		SetDensity(&monitor, getenv("GDK_SCALE"), 0, 0);
		monitor.compositorScale = std::max(output->scale, 1);
		now.push_back(monitor);
		width = std::max(width, output->x + output->width);
		height = std::max(height, output->y + output->height);
	}
	now = DistinctMonitors(std::move(now), width, height);
	std::lock_guard<std::mutex> lock(sizeMutex);
	screenWidth = width;
	screenHeight = height;
	if (now == monitors)
		return false;
	monitors = std::move(now);
	return true;
}

std::vector<Monitor> WaylandDisplay::Monitors()
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	return monitors;
}

void WaylandDisplay::GetScreenSize(int32* width, int32* height)
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	*width = screenWidth;
	*height = screenHeight;
}

void WaylandDisplay::Wake()
{
	const uint64_t one = 1;
	// A full counter means a wake is pending already.
	(void)!write(wakeFd, &one, sizeof(one));
}

void WaylandDisplay::Fail(const std::string& why)
{
	if (failure.empty())
		failure = why;
}

void WaylandDisplay::Lost()
{
	wl_display* display = connection->Display();
	const wl_interface* interface = nullptr;
	uint32 id = 0;
	const uint32 code = wl_display_get_protocol_error(display, &interface, &id);
	if (wl_display_get_error(display) == EPROTO && interface != nullptr)
		Fail("the Wayland display '" + name + "' refused a request (" + interface->name + " error "
			+ std::to_string(code) + ")");
	else
		Fail("lost the connection to the Wayland display '" + name + "'");
}

bool WaylandDisplay::Flush()
{
	if (wl_display_flush(connection->Display()) >= 0) {
		sendBlocked = false;
		return true;
	}
	// Any other failure is the connection's, which the next read reports.
	sendBlocked = errno == EAGAIN;
	return !sendBlocked;
}

void WaylandDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	if (!failure.empty())
		return;
	wl_display* display = connection->Display();
	for (;;) {
		while (wl_display_prepare_read(display) != 0) {
			if (wl_display_dispatch_pending(display) < 0) {
				Lost();
				return;
			}
		}
		if (Gather(events)) {
			wl_display_cancel_read(display);
			Flush();
			return;
		}
		// What could not be sent yet goes once the socket takes it, and the frames owed with it;
		// the wake still ends the wait, so that a run may end while the compositor reads nothing.
		const bool wasBlocked = sendBlocked;
		if (Flush() && wasBlocked) {
			wl_display_cancel_read(display);
			return;
		}
		pollfd fds[3] = {
			{wl_display_get_fd(display), short(POLLIN | (sendBlocked ? POLLOUT : 0)), 0},
			{wakeFd, POLLIN, 0}, {seat != nullptr ? seat->RepeatFd() : -1, POLLIN, 0}};
		if (poll(fds, 3, -1) < 0 && errno != EINTR) {
			wl_display_cancel_read(display);
			Fail(std::string("cannot wait for the Wayland display: ") + std::strerror(errno));
			return;
		}
		if ((fds[0].revents & POLLIN) != 0) {
			if (wl_display_read_events(display) < 0) {
				Lost();
				return;
			}
		} else {
			wl_display_cancel_read(display);
			if ((fds[0].revents & (POLLERR | POLLHUP)) != 0) {
				Lost();
				return;
			}
		}
		if (wl_display_dispatch_pending(display) < 0) {
			Lost();
			return;
		}
		uint64_t count;
		const bool woken = read(wakeFd, &count, sizeof(count)) == sizeof(count);
		if (Gather(events) || woken)
			return;
	}
}

bool WaylandDisplay::Gather(std::vector<InputEvent>* events)
{
	const size_t before = events->size();
	const bool news = attention;
	attention = false;
	if (news)
		GatherNews(events);
	if (connection->TakeOutputsChanged() && ReadOutputs()) {
		InputEvent changed;
		changed.type = InputEvent::Type::monitorsChanged;
		events->push_back(std::move(changed));
	}
	GatherInput(events);
	return news || events->size() != before;
}

void WaylandDisplay::GatherNews(std::vector<InputEvent>* events)
{
	for (auto& [window, surface] : byWindow) {
		const WaylandWindow::News news = window->TakeNews();
		std::shared_ptr<WindowSurface> shared = surface->shared_from_this();
		InputEvent event;
		event.surface = shared;
		if (news.sized) {
			bool follows;
			{
				std::lock_guard<std::mutex> lock(surface->mutex);
				follows = (surface->fullScreen || surface->style.resizable)
					&& (news.width != surface->Width() || news.height != surface->Height());
			}
			if (follows) {
				event.type = InputEvent::Type::resized;
				event.width = news.width;
				event.height = news.height;
				events->push_back(event);
			}
		}
		if (news.moved) {
			std::shared_ptr<WindowSurface> parent;
			{
				std::lock_guard<std::mutex> lock(surface->mutex);
				parent = surface->parent.lock();
			}
			if (parent != nullptr) {
				std::lock_guard<std::mutex> lock(parent->mutex);
				event.where = parent->frame.LeftTop() + BPoint(float(news.x), float(news.y));
			}
			event.type = InputEvent::Type::moved;
			events->push_back(event);
		}
		if (news.closeRequested) {
			event.type = InputEvent::Type::closeRequested;
			events->push_back(event);
		}
		if (news.dismissed) {
			event.type = InputEvent::Type::dismissed;
			events->push_back(event);
		}
	}
}

void WaylandDisplay::GatherInput(std::vector<InputEvent>* events)
{
	if (seat == nullptr)
		return;
	input.clear();
	seat->TakeEvents(&input);
	for (WaylandSeat::Event& event : input) {
		auto found = byWindow.find(event.window);
		if (found == byWindow.end())
			continue;
		std::shared_ptr<WindowSurface> surface = found->second->shared_from_this();
		InputEvent& translated = event.input;
		switch (translated.type) {
		case InputEvent::Type::mouseDown:
		case InputEvent::Type::mouseUp:
		case InputEvent::Type::mouseMoved: {
			{
				std::lock_guard<std::mutex> lock(surface->mutex);
				translated.where += surface->frame.LeftTop();
			}
			translated.surface = WindowUnder(event.window, translated.where);
			break;
		}
		case InputEvent::Type::activated:
			// The keyboard comes back to a toplevel whose popup is open: the popup keeps it.
			if (HasPopup(event.window))
				continue;
			translated.surface = surface;
			break;
		default:
			translated.surface = surface;
			break;
		}
		events->push_back(std::move(translated));
	}
}

bool WaylandDisplay::HasPopup(const WaylandWindow* window) const
{
	for (const auto& [other, surface] : byWindow) {
		if (other->IsPopupOf(window))
			return true;
	}
	return false;
}

std::shared_ptr<WindowSurface> WaylandDisplay::WindowUnder(WaylandWindow* window, BPoint where)
{
	// Only a toplevel and its popups are placed relative to each other; the compositor names
	// the surface under the pointer, except while a press holds it to the surface it began on.
	WaylandWindow* toplevel = window->Toplevel();
	WindowSurface* found = byWindow[window];
	uint64 foundOrder = 0;
	for (auto& [other, surface] : byWindow) {
		if (other->Toplevel() != toplevel)
			continue;
		std::lock_guard<std::mutex> lock(surface->mutex);
		if (surface->shown && surface->frame.Contains(where) && surface->order >= foundOrder) {
			found = surface;
			foundOrder = surface->order;
		}
	}
	return found->shared_from_this();
}

void WaylandDisplay::Update(WindowSurface& surface)
{
	auto found = natives.find(&surface);
	bool shown;
	{
		std::lock_guard<std::mutex> lock(surface.mutex);
		shown = surface.shown;
	}
	if (!shown) {
		// A hidden window is unmapped; showing it again makes a new one.
		if (found != natives.end())
			Destroy(surface);
		return;
	}
	if (found == natives.end()) {
		found = natives.emplace(&surface, Native()).first;
		Create(surface, found->second);
		if (!failure.empty())
			return;
	}
	Native& native = found->second;
	WaylandWindow& window = *native.window;
	std::lock_guard<std::mutex> lock(surface.mutex);
	if (surface.changed) {
		surface.changed = false;
		if (surface.title != native.title) {
			native.title = surface.title;
			window.SetTitle(native.title);
		}
		if (surface.fullScreen != native.fullScreen && !window.IsPopup()) {
			native.fullScreen = surface.fullScreen;
			const WaylandOutput* output =
				connection->OutputAt(int32(surface.frame.left + surface.Width() / 2),
					int32(surface.frame.top + surface.Height() / 2));
			window.SetFullScreen(native.fullScreen && output != nullptr ? output->output : nullptr);
			if (seat != nullptr)
				seat->SetHidesPointer(&window, native.fullScreen);
		}
	}
	auto* memory = dynamic_cast<MemoryFrameBuffer*>(surface.buffer.get());
	// A frame's requests go into an empty buffer of libwayland's, which they cannot overflow;
	// what the window draws meanwhile joins the damage of the frame owed.
	if (memory == nullptr || !Flush())
		return;
	const int32 scale = surface.scale;
	// What the window presented and the compositor has not been given yet; kept while the
	// compositor holds every buffer, for the frame owed.
	memory->ShowUnshown([&](const uint32* pixels, int32 width, int32 height, const Damage& damage) {
		if (damage.IsEmpty() && window.ShowsSize(width, height))
			return true;
		std::string error;
		if (window.Present(pixels, width, height, scale, damage, &error))
			return true;
		if (!error.empty())
			Fail(error);
		return false;
	});
}

void WaylandDisplay::Create(WindowSurface& surface, Native& native)
{
	std::shared_ptr<WindowSurface> parent;
	BRect frame;
	bool fullScreen;
	{
		std::lock_guard<std::mutex> lock(surface.mutex);
		parent = surface.parent.lock();
		frame = surface.frame;
		fullScreen = surface.fullScreen;
		native.title = surface.title;
		// Full screen is asked for once the role exists.
		surface.changed = true;
	}
	auto parentNative = parent != nullptr ? natives.find(parent.get()) : natives.end();
	WaylandWindow* parentWindow =
		parentNative != natives.end() ? parentNative->second.window.get() : nullptr;
	native.window = std::make_unique<WaylandWindow>(*connection, &attention);
	byWindow[native.window.get()] = &surface;
	// A borderless window over another one is a menu or the like: only a popup can be placed.
	if (!surface.style.bordered && parentWindow != nullptr && !fullScreen) {
		BPoint origin;
		{
			std::lock_guard<std::mutex> lock(parent->mutex);
			origin = parent->frame.LeftTop();
		}
		const IntRect area{int32(std::floor(frame.left - origin.x)),
			int32(std::floor(frame.top - origin.y)), int32(std::floor(frame.right - origin.x)),
			int32(std::floor(frame.bottom - origin.y))};
		native.window->MakePopup(*parentWindow, area, seat != nullptr ? seat->Seat() : nullptr,
			seat != nullptr ? seat->LastPressSerial() : 0);
	} else {
		// A full-screen window is all picture.
		native.window->MakeToplevel(native.title, appId, fullScreen ? nullptr : parentWindow,
			surface.style.bordered && !fullScreen);
		if (!surface.style.resizable && !fullScreen)
			native.window->SetFixedSize(frame.IntegerWidth() + 1, frame.IntegerHeight() + 1);
	}
}

void WaylandDisplay::Destroy(WindowSurface& surface)
{
	auto found = natives.find(&surface);
	if (found == natives.end())
		return;
	WaylandWindow* window = found->second.window.get();
	// Popups go before their parent, as the protocol wants.
	for (auto& [other, otherSurface] : byWindow) {
		if (other->IsPopupOf(window)) {
			Destroy(*otherSurface);
			return Destroy(surface);
		}
	}
	if (seat != nullptr)
		seat->Forget(window);
	byWindow.erase(window);
	natives.erase(found);
}

void WaylandDisplay::Remove(WindowSurface& surface)
{
	Destroy(surface);
}

namespace {

std::unique_ptr<WaylandDisplay> OpenWayland(const DisplayOptions&, std::string* error)
{
	const char* name = getenv("WAYLAND_DISPLAY");
	return WaylandDisplay::Open(name != nullptr ? name : "", error);
}

}  // namespace

BEVELK_BACKEND_MODULE(OpenWayland)

/*
 * Plays a display without a screen: callers inject input and read back what windows presented.
 * Each simulated action becomes an InputEvent that Inject queues, and WaitForInput hands the whole
 * queue to the main thread. One mutex guards the queue, the screen size, the monitors and the
 * `woken` and `delivering` flags. HoldsInput reports input as pending until the main thread comes
 * back for more, which shows that the last batch was dealt with.
 */
#include <display/headless/HeadlessDisplay.h>

#include <app/Activity.h>
#include <display/DisplayServer.h>
#include <display/WindowSurface.h>

#include <algorithm>
#include <cctype>
#include <cstring>

HeadlessDisplay* HeadlessDisplay::Get()
{
	// Null when the server runs on another backend.
	return dynamic_cast<HeadlessDisplay*>(&DisplayServer::Get().Backend());
}

void HeadlessDisplay::SetScreenSize(int32 width, int32 height)
{
	std::lock_guard<std::mutex> lock(mutex);
	// At least one pixel each way, so the screen area is never empty. No event is sent from here,
	// unlike from SetMonitors.
	screenWidth = std::max(width, 1);
	screenHeight = std::max(height, 1);
}

void HeadlessDisplay::GetScreenSize(int32* width, int32* height)
{
	std::lock_guard<std::mutex> lock(mutex);
	*width = screenWidth;
	*height = screenHeight;
}

void HeadlessDisplay::SetMonitors(std::vector<Monitor> reported)
{
	{
		// The list is stored before the event is queued, so whoever handles the event finds the
		// new one. The lock must end before Inject, which takes the same non-recursive mutex.
		std::lock_guard<std::mutex> lock(mutex);
		monitors = std::move(reported);
	}
	InputEvent event;
	event.type = InputEvent::Type::monitorsChanged;
	Inject(std::move(event));
}

std::vector<Monitor> HeadlessDisplay::Monitors()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		// The list is clipped to the screen size: with a screen 1920 wide, a monitor at left 1920
		// disappears, so SetScreenSize has to cover them all. Without a list the base class
		// answers, after the lock is released because GetScreenSize takes it too.
		if (!monitors.empty())
			return DistinctMonitors(monitors, screenWidth, screenHeight);
	}
	return DisplayBackend::Monitors();
}

void HeadlessDisplay::Inject(InputEvent event)
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		queue.push_back(std::move(event));
	}
	changed.notify_all();
	Activity::Changed();
}

void HeadlessDisplay::MoveMouse(BPoint screenPoint, uint32 modifiers)
{
	InputEvent event;
	event.type = InputEvent::Type::mouseMoved;
	event.where = screenPoint;
	event.modifiers = modifiers;
	Inject(std::move(event));
}

void HeadlessDisplay::PressMouse(BPoint screenPoint, uint32 buttons, int32 clicks, uint32 modifiers)
{
	InputEvent event;
	event.type = InputEvent::Type::mouseDown;
	event.where = screenPoint;
	event.buttons = buttons;
	event.clicks = clicks;
	event.modifiers = modifiers;
	Inject(std::move(event));
}

void HeadlessDisplay::ReleaseMouse(BPoint screenPoint, uint32 buttonsLeft, uint32 modifiers)
{
	InputEvent event;
	event.type = InputEvent::Type::mouseUp;
	event.where = screenPoint;
	// The buttons still held after the release, not the one let go; 0 when none is.
	event.buttons = buttonsLeft;
	event.modifiers = modifiers;
	Inject(std::move(event));
}

void HeadlessDisplay::Click(BPoint screenPoint, int32 clicks, uint32 modifiers)
{
	// The pointer arrives before the button goes down, as with a real mouse. A `clicks` of 2 sends
	// a single press marked as the second one, not two presses.
	MoveMouse(screenPoint, modifiers);
	PressMouse(screenPoint, B_PRIMARY_MOUSE_BUTTON, clicks, modifiers);
	ReleaseMouse(screenPoint, 0, modifiers);
}

void HeadlessDisplay::PressKey(const char* bytes, uint32 modifiers)
{
	InputEvent event;
	event.type = InputEvent::Type::keyDown;
	event.bytes = bytes;
	event.modifiers = modifiers;
	const uint8 first = uint8(event.bytes.empty() ? 0 : event.bytes[0]);
	// ASCII is lowered, so "A" gives 'a' with the capital kept in `bytes`. A longer UTF-8
	// character gives its lead byte, 0xC3 for "é", and an empty string gives 0.
	event.rawChar = first < 0x80 ? std::tolower(first) : first;
	// Passed as a copy, because the same event is sent again as the key's release.
	Inject(event);
	event.type = InputEvent::Type::keyUp;
	Inject(std::move(event));
}

void HeadlessDisplay::PressModifier(uint32 modifiers)
{
	InputEvent event;
	event.type = InputEvent::Type::modifiersChanged;
	event.modifiers = modifiers;
	Inject(std::move(event));
}

void HeadlessDisplay::TypeText(const char* text)
{
	// One key per UTF-8 character: a lead byte and its continuation bytes.
	const size_t length = std::strlen(text);
	for (size_t start = 0; start < length;) {
		size_t end = start + 1;
		// Continuation bytes have the form 10xxxxxx. In "aé" (61 C3 A9) the first key takes one
		// byte and the second takes two; starting at `start` + 1 guarantees progress even on
		// malformed text.
		while (end < length && (uint8(text[end]) & 0xc0) == 0x80)
			end++;
		PressKey(std::string(text + start, end - start).c_str());
		start = end;
	}
}

void HeadlessDisplay::RequestClose(const BHandler* window)
{
	InputEvent event;
	event.type = InputEvent::Type::closeRequested;
	event.surface = DisplayServer::Get().SurfaceOf(BMessenger(window));
	// A window the server has no surface for gets no event; an event without a surface would no
	// longer name its window.
	if (event.surface != nullptr)
		Inject(std::move(event));
}

void HeadlessDisplay::ResizeWindow(const BHandler* window, int32 width, int32 height)
{
	InputEvent event;
	event.type = InputEvent::Type::resized;
	event.surface = DisplayServer::Get().SurfaceOf(BMessenger(window));
	event.width = width;
	event.height = height;
	if (event.surface != nullptr)
		Inject(std::move(event));
}

void HeadlessDisplay::MoveWindow(const BHandler* window, BPoint screenPoint)
{
	InputEvent event;
	event.type = InputEvent::Type::moved;
	event.surface = DisplayServer::Get().SurfaceOf(BMessenger(window));
	event.where = screenPoint;
	if (event.surface != nullptr)
		Inject(std::move(event));
}

void HeadlessDisplay::WaitUntilIdle()
{
	DisplayServer::Get().WaitUntilIdle();
}

bool HeadlessDisplay::HoldsInput()
{
	std::lock_guard<std::mutex> lock(mutex);
	// An emptied queue is not enough: events already handed out may still be on their way to their
	// windows, which `delivering` covers.
	return !queue.empty() || delivering;
}

void HeadlessDisplay::Update(WindowSurface& surface)
{
	// What was presented is what a headless window shows.
	std::shared_ptr<FrameBuffer> buffer;
	{
		std::lock_guard<std::mutex> lock(surface.mutex);
		surface.changed = false;
		// The shared pointer keeps the buffer alive once the surface's lock is gone, so that lock
		// and the buffer's own are never held together.
		buffer = surface.buffer;
	}
	// Returning true marks the damage as shown, though nothing is drawn. Without a buffer the cast
	// gives null and nothing happens.
	if (auto* memory = dynamic_cast<MemoryFrameBuffer*>(buffer.get()))
		memory->ShowUnshown([](const uint32*, int32, int32, const Damage&) { return true; });
}

Canvas HeadlessDisplay::Pixels(const BHandler* window)
{
	// Stays untouched when the window has no surface, no memory buffer or no presented frame.
	// Otherwise it becomes a copy in the buffer's pixels, which later presents do not alter.
	Canvas canvas;
	std::shared_ptr<WindowSurface> surface = DisplayServer::Get().SurfaceOf(BMessenger(window));
	if (surface == nullptr)
		return canvas;
	std::shared_ptr<FrameBuffer> buffer;
	{
		std::lock_guard<std::mutex> lock(surface->mutex);
		buffer = surface->buffer;
	}
	auto* memory = dynamic_cast<MemoryFrameBuffer*>(buffer.get());
	if (memory == nullptr)
		return canvas;
	const std::vector<uint32> shown = memory->Shown();
	if (shown.empty())
		return canvas;
	canvas.Resize(memory->Width(), memory->Height());
	std::copy(shown.begin(), shown.end(), canvas.Pixels());
	return canvas;
}

BMessenger HeadlessDisplay::ParentOf(const BHandler* window)
{
	std::shared_ptr<WindowSurface> surface = DisplayServer::Get().SurfaceOf(BMessenger(window));
	if (surface == nullptr)
		return BMessenger();
	std::lock_guard<std::mutex> lock(surface->mutex);
	// The parent is held weakly and may be gone. Its messenger needs no lock, as it is set before
	// the surface reaches the server and then stays.
	const std::shared_ptr<WindowSurface> parent = surface->parent.lock();
	return parent != nullptr ? parent->messenger : BMessenger();
}

void HeadlessDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	std::unique_lock<std::mutex> lock(mutex);
	// Coming back here means the previous batch has been handled. Activity::Changed runs with the
	// mutex held, so it must not call back into HoldsInput on this thread.
	if (delivering) {
		delivering = false;
		Activity::Changed();
	}
	// The flag lets a Wake that came before the wait still end it; several such wakes count as
	// one.
	changed.wait(lock, [this] { return woken || !queue.empty(); });
	woken = false;
	// Set under the same lock that empties the queue, so HoldsInput never sees a moment with
	// neither. A bare wake leaves it false.
	delivering = !queue.empty();
	for (InputEvent& event : queue)
		events->push_back(std::move(event));
	queue.clear();
}

void HeadlessDisplay::Wake()
{
	{
		std::lock_guard<std::mutex> lock(mutex);
		// Changed under the mutex so that it cannot fall between the waiter's check and its sleep
		// and be missed.
		woken = true;
	}
	changed.notify_all();
}

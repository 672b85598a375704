#pragma once

#include <display/InputEvent.h>
#include <display/MemoryFrameBuffer.h>
#include <display/Monitor.h>
#include <support/SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

struct WindowSurface;

// Puts windows on a screen and brings their input back. Everything runs on the main thread
// except Wake, GetScreenSize, Monitors and NewFrameBuffer.
class DisplayBackend {
public:
	virtual ~DisplayBackend() = default;

	virtual void GetScreenSize(int32* width, int32* height) = 0;
	// The monitors a full-screen run covers, as DistinctMonitors gives them; a change is told
	// by a monitorsChanged event. By default the screen is one monitor of unknown density.
	virtual std::vector<Monitor> Monitors()
	{
		Monitor screen;
		screen.name = "screen";
		GetScreenSize(&screen.width, &screen.height);
		return {screen};
	}
	// Waits until there is input or Wake was called (a wake before the wait counts), then
	// appends what arrived.
	virtual void WaitForInput(std::vector<InputEvent>* events) = 0;
	virtual void Wake() = 0;
	// What a window of width x height pixels is shown from; from any thread.
	virtual std::shared_ptr<FrameBuffer> NewFrameBuffer(int32 width, int32 height)
	{
		return std::make_shared<MemoryFrameBuffer>(width, height);
	}
	// Makes the native window follow the surface and shows what was presented in it and not
	// shown yet.
	virtual void Update(WindowSurface& surface) = 0;
	// The window is gone.
	virtual void Remove(WindowSurface& surface) = 0;
	// Backends with a single screen area (the terminal) give it to every window.
	virtual bool WindowsFillScreen() const { return false; }
	// True where the compositor shows a window's device pixels at its logical size (Wayland's
	// buffer scale), so that windows' frames stay in logical units; elsewhere frames count the
	// device pixels. From any thread.
	virtual bool ScalesBuffers() const { return false; }
	// True while input given to the backend has not been routed yet, as far as it can tell.
	virtual bool HoldsInput() { return false; }
	// Why windows cannot reach the screen any more (one could not be had, the display went);
	// empty while they can. Once it is set the application's loop ends.
	virtual std::string Failure() const { return {}; }
};

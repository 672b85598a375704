#pragma once

#include <app/Messenger.h>
#include <display/FrameBuffer.h>
#include <display/WindowStyle.h>
#include <graphics/Rect.h>

#include <memory>
#include <mutex>
#include <string>

// What a window shares with the main thread: how it wants to appear, and what it is shown from.
// The window writes, the main thread reads. `messenger` and `style` are set
// before the surface reaches the server and stay; everything else is under `mutex`.
struct WindowSurface : std::enable_shared_from_this<WindowSurface> {
	BMessenger messenger;  // the window, for input; safe after the window is gone
	WindowStyle style;

	std::mutex mutex;
	BRect frame;  // screen coordinates
	std::string title;
	bool shown = false;
	bool fullScreen = false;
	bool removed = false;
	uint64 order = 0;  // stacking: a higher order lies above
	// The window this one belongs to, taken as it is first shown: for a modal window the one that
	// shows it (DisplayServer::AdoptParent), for any other (a menu) the one that was active.
	std::weak_ptr<WindowSurface> parent;
	bool changed = true;  // the native window must follow the fields above

	// What the window is shown from, at the frame's size; each of its pixels shows `scale` x
	// `scale` of the screen's.
	std::shared_ptr<FrameBuffer> buffer;
	int32 scale = 1;

	int32 Width() const { return frame.IntegerWidth() + 1; }
	int32 Height() const { return frame.IntegerHeight() + 1; }
};

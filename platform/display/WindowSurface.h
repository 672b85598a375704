#pragma once

#include <app/Messenger.h>
#include <display/FrameBuffer.h>
#include <display/WindowStyle.h>
#include <graphics/Rect.h>

#include <cmath>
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
	// Device pixels across each of the window's logical pixels, in which it lays out its views
	// and takes its input (its frames of pixels are device ones); and the screen's units across
	// each: the same where the screen counts device pixels, 1 where the compositor scales a
	// buffer of device pixels itself (Wayland's buffer scale).
	int32 scale = 1;
	int32 frameScale = 1;
	std::string title;
	bool shown = false;
	bool fullScreen = false;
	bool removed = false;
	uint64 order = 0;  // stacking: a higher order lies above
	// The window this one belongs to, taken as it is first shown: for a modal window the one that
	// shows it (DisplayServer::AdoptParent), for any other (a menu) the one that was active.
	std::weak_ptr<WindowSurface> parent;
	bool changed = true;  // the native window must follow the fields above

	// What the window is shown from, its frame's device pixels; and, for a window whose canvas
	// is magnified into it (a saver's logical view), the buffer's pixels across each of the
	// canvas's.
	std::shared_ptr<FrameBuffer> buffer;
	int32 pixelScale = 1;

	int32 Width() const { return frame.IntegerWidth() + 1; }
	int32 Height() const { return frame.IntegerHeight() + 1; }

	// Between the screen's units and the window's logical ones, for frames; the last logical
	// pixel may be cut by the frame's edge.
	BPoint ToLogical(BPoint screen) const
	{
		return BPoint(screen.x / float(frameScale), screen.y / float(frameScale));
	}
	// Where a point of the screen (the pointer, a drop) lands, on the screen and in the window:
	// on the logical pixel it lies in, as the whole pixels of a screen of the window's scale
	// would give it, so that the last device pixels of a view's last logical pixel are in it.
	BPoint LogicalPoint(BPoint screen) const { return OnPixel(ToLogical(screen)); }
	BPoint WindowPoint(BPoint screen) const { return OnPixel(ToLogical(screen - frame.LeftTop())); }
	int32 LogicalExtent(int32 screenUnits) const
	{
		return (screenUnits + frameScale - 1) / frameScale;
	}
	BRect LogicalFrame() const
	{
		const BPoint leftTop = ToLogical(frame.LeftTop());
		return BRect(leftTop.x, leftTop.y, leftTop.x + float(LogicalExtent(Width()) - 1),
			leftTop.y + float(LogicalExtent(Height()) - 1));
	}
	BPoint OnPixel(BPoint logical) const
	{
		return frameScale == 1 ? logical : BPoint(std::floor(logical.x), std::floor(logical.y));
	}
	void SetLogicalFrame(BRect logical)
	{
		const float units = float(frameScale);
		frame.left = logical.left * units;
		frame.top = logical.top * units;
		frame.right = frame.left + float((logical.IntegerWidth() + 1) * frameScale - 1);
		frame.bottom = frame.top + float((logical.IntegerHeight() + 1) * frameScale - 1);
	}
};

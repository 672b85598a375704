#pragma once

#include <app/Messenger.h>
#include <display/WindowStyle.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>

#include <memory>
#include <optional>

class BMessage;
class Canvas;
class FrameBuffer;
struct WindowSurface;

// What the display server sends a window besides input and the application's codes.
enum : uint32 {
	// A drop: "message" is the dropped message, "where" the point in window coordinates.
	kDropMessage = 0x5F445250,  // '_DRP'
};

// A window's connection to the display server, made with the window and gone with it. It owns
// the window's surface and the frame buffer the window is shown from: it tells the server how the
// window wants to appear, presents what the window drew, and answers what the server knows.
// Every call is safe from any thread but those of the canvas, for the window's own.
// Frames and points are in the window's logical units: screen coordinates divided by its device
// scale where the screen counts device pixels. Its frame buffer is of device pixels, its logical
// size times the device scale.
class WindowConnection {
public:
	// Input for the window goes to `window`. The window takes the server's device scale.
	WindowConnection(const BMessenger& window, BRect frame, const char* title, WindowStyle style);
	~WindowConnection();
	WindowConnection(const WindowConnection&) = delete;
	WindowConnection& operator=(const WindowConnection&) = delete;

	// Takes the window off the display for good, at once.
	void Close();
	// Shown puts the window above the others and makes it the active one; hidden passes the
	// activation on to the window below.
	void SetShown(bool shown);
	// For a modal window, before it is first shown: makes it a dialog of `owner`'s window, the
	// one that shows it (see DisplayServer::AdoptParent). Returns the parent's frame, if it has
	// a parent, in this window's units.
	std::optional<BRect> AdoptParent(const WindowConnection* owner);

	// In screen coordinates; the server moves and resizes it as the window manager does.
	BRect Frame() const;
	void MoveTo(BPoint where);
	void ResizeTo(int32 width, int32 height);
	const char* Title() const;
	void SetTitle(const char* title);
	void SetFullScreen(bool fullScreen);
	// Backends with a single screen area (the terminal) give it to every window.
	bool FillsScreen() const;
	// Device pixels across each logical pixel (1 to DisplayServer::kMaxDeviceScale); the
	// window's logical frame stays.
	void SetDeviceScale(int32 scale);
	int32 DeviceScale() const;

	// Each pixel of the window's canvas shows as scale x scale pixels of the screen; the frame
	// stays in the screen's pixels. Call FitCanvas after.
	void SetPixelScale(int32 scale);
	int32 PixelScale() const { return pixelScale; }
	// Sizes `canvas` for a frame of width x height pixels of the screen, and makes what the window
	// is shown from: at a scale of 1 the canvas draws straight into it. On the window's thread, as
	// the calls below.
	void FitCanvas(Canvas& canvas, int32 width, int32 height);
	// Call before writing to the canvas: waits until the screen has taken the last frame.
	void PrepareCanvas();
	// Shows what was drawn on the canvas since the last call.
	void Present(Canvas& canvas);

	// The pointer as the server knows it now, in screen coordinates.
	void GetPointer(BPoint* where, uint32* buttons) const;
	// Starts a drag of `message`. When the buttons are already up it drops at once.
	void StartDrag(const BMessage& message);

private:
	std::shared_ptr<WindowSurface> surface;
	std::shared_ptr<FrameBuffer> buffer;
	int32 pixelScale = 1;
	Canvas* drawnStraight = nullptr;  // the canvas that draws into the buffer itself
	// The buffer's pixels, into which a scaled canvas is magnified.
	std::unique_ptr<Canvas> screen;
};

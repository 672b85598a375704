#pragma once

#include <app/Looper.h>
#include <graphics/Rect.h>
#include <interface/InterfaceDefs.h>

#include <optional>
#include <string>
#include <vector>

class BButton;
class BView;
class Canvas;
class WindowConnection;

// A looper with its own thread that holds a view tree and the canvas it is drawn on. Its thread
// draws invalidated views with the window locked and presents what changed itself.
class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_look look, window_feel feel, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	~BWindow() override;

	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	void Quit() override;
	bool QuitRequested() override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);

	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint windowPoint) const;  // the deepest visible view there
	BView* CurrentFocus() const;
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;

	// The frame is in screen coordinates; the bounds start at (0, 0).
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(float x, float y);
	void ResizeTo(float width, float height);
	BPoint ConvertToScreen(BPoint windowPoint) const;
	BPoint ConvertFromScreen(BPoint screenPoint) const;
	const char* Title() const;
	void SetTitle(const char* title);
	window_look Look() const;
	window_feel Feel() const;
	uint32 Flags() const;
	bool IsActive() const;
	void Activate(bool active = true);

	// Draws what is invalid now, with the window locked, and presents it.
	void UpdateIfNeeded();
	// Presents what was drawn on the canvas since the last call, from the calling thread.
	void Flush();

	// Our extensions, for the saver host.
	// The canvas the views draw on; use it with the window locked.
	Canvas* GetCanvas();
	// Before Show: the window covers the whole screen, or `area` of it (a monitor), without a
	// border, and hides the pointer.
	void SetFullScreen(bool fullScreen);
	void SetFullScreen(BRect area);
	bool IsFullScreen() const;
	// Device pixels across each logical pixel: the canvas is the bounds' size times this, and the
	// views draw on it at device resolution, while the frame, the bounds, the views' coordinates
	// and the input stay logical (the screen's pixels divided by it, as BScreen(this) sees the
	// screen). A window takes BScreen::DeviceScale() when it is made; set it with the window
	// locked.
	void SetDeviceScale(int32 scale);
	int32 DeviceScale() const;
	// For a window at a device scale of 1 (a saver's): shows each pixel of its views as an exact
	// block of scale x scale pixels of the screen, magnified where they changed. The bounds become
	// the frame's size divided by the scale, rounded up; the frame, ResizeTo and the screen stay
	// in the screen's pixels.
	void SetPixelScale(int32 scale);

protected:
	// A modal window belongs to the window whose thread shows it (or to the dialog that blocks
	// that window): it is a dialog of that window, kept above it. Taken once, before the first
	// show; returns the parent's frame, if there is a parent.
	std::optional<BRect> AttachToOwner();

private:
	struct State;
	State* state;
	friend class BView;

	// For BView.
	WindowConnection& Connection();
	void SetFocus(BView* view, bool focus);
	bool SetCapture(BView* view);
	void ViewDetached(BView* view);
	void InvalidateArea(BRect windowRect);
	void Navigate();
	void KeyNotHandled();

	void Update();
	void DrawView(BView* view, BRect area, BRect parentClip);
	void HandleMouse(BMessage* message);
	void HandleKey(BMessage* message);
	void HandleDrop(BMessage* message);
	void ApplySize(int32 width, int32 height);
	// A new canvas, and frame buffer, for the window's size and scales.
	void FitCanvas();
	void MarkFullScreen(bool fullScreen);
	void CoverScreen();
	// Moves a window that is not full screen into the work area of its monitor where it lies
	// partly outside.
	void KeepOnScreen();
};

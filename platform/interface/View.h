#pragma once

#include <app/Handler.h>
#include <graphics/Canvas.h>
#include <graphics/Font.h>
#include <graphics/GraphicsDefs.h>
#include <graphics/Point.h>
#include <graphics/Rect.h>
#include <interface/DeviceMap.h>
#include <interface/InterfaceDefs.h>

#include <cstring>
#include <string>
#include <vector>

class BMessage;
class BWindow;

// Mouse event mask: a view that sets B_POINTER_EVENTS in MouseDown gets every mouse event until
// the buttons are released, wherever the pointer goes.
enum : uint32 { B_POINTER_EVENTS = 0x00000001 };

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;  // deletes the children

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	void MessageReceived(BMessage* message) override;

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* Parent() const { return parent; }
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* FindView(const char* name) const;
	BWindow* Window() const { return window; }

	// Geometry: the frame is in the parent's coordinates, the bounds in the view's own.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dw, float dh);
	BPoint ConvertToParent(BPoint point) const;
	BPoint ConvertFromParent(BPoint point) const;
	BPoint ConvertToScreen(BPoint point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;

	uint32 Flags() const { return flags; }
	void SetFlags(uint32 newFlags) { flags = newFlags; }
	uint32 ResizingMode() const { return resizingMode; }
	void SetResizingMode(uint32 mode) { resizingMode = mode; }
	void Hide();
	void Show();
	bool IsHidden() const;
	bool IsFocus() const;

	// Colours. The view colour is painted over the view before Draw, unless it is
	// B_TRANSPARENT_COLOR, in which case what was drawn stays.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const { return viewColor; }
	// Inline: every particle sets its colour.
	void SetHighColor(rgb_color color) { highColor = color; }
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const { return highColor; }
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const { return lowColor; }

	// Drawing, in the view's coordinates, clipped to the view. Colours are copied; alpha has no
	// effect. Nothing here allocates.
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH)
	{
		// Every particle comes this way: with the target held, straight to the canvas.
		if (heldTarget != nullptr)
			heldTarget->canvas->FillEllipse(heldTarget->map.Area(rect), PatternColor(p));
		else
			FillEllipseFindingTarget(rect, p);
	}
	void FillTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint from, BPoint to, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint to, pattern p = B_SOLID_HIGH);
	void MovePenTo(BPoint where) { penLocation = where; }
	BPoint PenLocation() const { return penLocation; }

	// Text: anti-aliased in the high colour over what is there; `baseline` is the pen position.
	void DrawString(const char* string, BPoint baseline);
	void DrawString(const char* string, int32 length, BPoint baseline);
	void DrawString(const char* string);  // at the pen, which moves past the text
	void SetFont(const BFont* font);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	float StringWidth(const char* string) const;
	void GetFontHeight(font_height* height) const;

	// Asks for Draw soon, on the window's thread.
	void Invalidate();
	void Invalidate(BRect rect);

	// Input.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	// Starts a drag of `message` (copied); views under the pointer see it in MouseMoved, and the
	// view under the pointer at release gets it with its DropPoint() in screen coordinates.
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

	// Draws on `canvas` with no window: the view's frame origin maps to the canvas origin.
	// For drawing without windows (tests, headless rendering).
	void SetOffscreenCanvas(Canvas* canvas);

private:
	friend class BWindow;
	// Where drawing lands: the canvas, how the view's coordinates map onto its device pixels,
	// and the canvas clip to restore afterwards (the window may have narrowed it to the area
	// being updated).
	struct DrawTarget {
		Canvas* canvas = nullptr;
		DeviceMap map;
		IntRect savedClip;

		DrawTarget() = default;
		DrawTarget(const DrawTarget&) = delete;
		DrawTarget& operator=(const DrawTarget&) = delete;
		~DrawTarget();
	};

public:
	// Finds the view's drawing target once for every drawing call made while it lives, so that
	// a frame of many small shapes does not climb to the window's canvas for each. Meanwhile the
	// view keeps its place in its tree and window. An inner scope adds nothing.
	class DrawingScope {
	public:
		explicit DrawingScope(BView* view);
		~DrawingScope();
		DrawingScope(const DrawingScope&) = delete;
		DrawingScope& operator=(const DrawingScope&) = delete;

	private:
		BView* view;
		DrawTarget target;
	};

private:
	void AttachTo(BWindow* newWindow);
	void DetachFromWindow();
	void SetFrame(BRect newFrame);
	void ParentResized(float dw, float dh);
	void InvalidateInParent();
	bool PrepareDrawing(DrawTarget* target) const;
	// Calls draw(target) with the held target, or with one found now; not at all without one.
	template <class Operation> void WithTarget(Operation draw);
	void FillEllipseFindingTarget(BRect rect, pattern p);
	// Only the two solid patterns exist; anything but the low one draws in the high colour.
	// Compared as one word, where comparing the patterns would take them byte by byte.
	uint32 PatternColor(const pattern& p) const
	{
		return (std::memcmp(p.data, B_SOLID_LOW.data, sizeof p.data) == 0 ? lowColor : highColor)
			.Pixel();
	}

	BWindow* window = nullptr;
	BView* parent = nullptr;
	std::vector<BView*> children;
	BRect frame;
	uint32 resizingMode = 0;
	uint32 flags = 0;
	bool hidden = false;
	rgb_color viewColor = make_color(255, 255, 255);
	rgb_color highColor = make_color(0, 0, 0);
	rgb_color lowColor = make_color(255, 255, 255);
	BPoint penLocation;
	BFont font;
	uint32 eventMask = 0;
	Canvas* offscreenCanvas = nullptr;
	const DrawTarget* heldTarget = nullptr;  // while a DrawingScope lives
};

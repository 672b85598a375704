#pragma once

#include <app/InputDefs.h>
#include <app/Messenger.h>
#include <display/DisplayBackend.h>
#include <graphics/Canvas.h>
#include <graphics/Point.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

class BHandler;

// Windows that exist only in memory. Tests drive them through this class: input as a user
// would give it (the application routes it as it routes real input), a wait until everything
// has settled, and the pixels a window presented. A window is known here as the handler its
// input goes to, and must be alive.
class HeadlessDisplay : public DisplayBackend {
public:
	HeadlessDisplay() = default;

	// The process's headless display, or nullptr when another backend was opened.
	static HeadlessDisplay* Get();

	void SetScreenSize(int32 width, int32 height);
	// Monitors as a window system would report them; until the first call the screen is one.
	void SetMonitors(std::vector<Monitor> monitors);

	// Mouse input at a point of the screen.
	void MoveMouse(BPoint screenPoint, uint32 modifiers = 0);
	void PressMouse(BPoint screenPoint, uint32 buttons = B_PRIMARY_MOUSE_BUTTON, int32 clicks = 1,
		uint32 modifiers = 0);
	void ReleaseMouse(BPoint screenPoint, uint32 buttonsLeft = 0, uint32 modifiers = 0);
	void Click(BPoint screenPoint, int32 clicks = 1, uint32 modifiers = 0);

	// A key press and release, to the active window: `bytes` as KeyDown gets it (B_TAB,
	// B_ENTER, "a", "é"...).
	void PressKey(const char* bytes, uint32 modifiers = 0);
	// A modifier key alone (Shift, Ctrl...) going down with `modifiers` held, to the active window.
	void PressModifier(uint32 modifiers);
	// Every character of `text` as a key press.
	void TypeText(const char* text);

	// What the window manager would do.
	void RequestClose(const BHandler* window);
	void ResizeWindow(const BHandler* window, int32 width, int32 height);
	void MoveWindow(const BHandler* window, BPoint screenPoint);

	// Returns once every event given has been routed and handled, every window has handled its
	// messages and drawn what was invalid. Needs BApplication::Run running on some thread.
	void WaitUntilIdle();

	// The last frame the window presented.
	Canvas Pixels(const BHandler* window);
	// The window that a modal window is a dialog of, as a window manager would be told; an
	// invalid messenger when it has none.
	BMessenger ParentOf(const BHandler* window);

	void GetScreenSize(int32* width, int32* height) override;
	std::vector<Monitor> Monitors() override;
	void WaitForInput(std::vector<InputEvent>* events) override;
	void Wake() override;
	void Update(WindowSurface& surface) override;
	void Remove(WindowSurface& surface) override {}
	bool HoldsInput() override;

private:
	void Inject(InputEvent event);

	std::mutex mutex;
	std::condition_variable changed;
	std::deque<InputEvent> queue;
	bool woken = false;
	bool delivering = false;  // the application holds events it has not finished routing
	int32 screenWidth = 1280;
	int32 screenHeight = 1024;
	std::vector<Monitor> monitors;  // as reported; empty: the screen
};

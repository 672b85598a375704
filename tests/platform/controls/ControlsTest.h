#pragma once

#include "Recorder.h"

#include <display/headless/HeadlessDisplay.h>
#include <interface/View.h>
#include <interface/Window.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// One application for the whole test program, run on a thread of its own over the headless
// display. Each test gets fresh windows and a fresh recorder; whatever windows are left at its
// end (menus, alerts) are closed.
class ControlsTest : public testing::Test {
protected:
	void SetUp() override;
	void TearDown() override;

	static HeadlessDisplay& Display() { return *HeadlessDisplay::Get(); }
	static void Idle() { Display().WaitUntilIdle(); }

	// A shown window (frame in screen coordinates) whose content view, "content", has the
	// panel grey and holds the test's controls.
	BWindow* NewWindow(BRect frame = BRect(100, 100, 499, 399));
	static BView* Content(BWindow* window);
	// Adds `view` to the window's content view, with the window locked.
	template <typename T> T* Add(BWindow* window, T* view)
	{
		window->Lock();
		Content(window)->AddChild(view);
		window->Unlock();
		return view;
	}
	static void Focus(BView* view);

	// Mouse input at a point in `view`'s coordinates.
	static BPoint ScreenPoint(BView* view, BPoint where);
	static void Click(BView* view, BPoint where);
	static void Press(BView* view, BPoint where);
	static void MoveTo(BView* view, BPoint where);
	static void Release(BView* view, BPoint where);
	static BPoint Middle(BRect rect);

	// The open window titled `title`, or nullptr.
	static BWindow* FindWindow(const char* title);
	// Waits until a window titled `title` has presented a frame and everything is idle, or
	// until `gaveUp` holds.
	static BWindow* WaitForWindow(const char* title, const std::function<bool()>& gaveUp);

	Recorder* recorder = nullptr;
};

/*
 * Runs one application for the whole test program and gives each test the means to open windows,
 * feed them input and clean up. Input helpers turn a view's coordinates into screen coordinates
 * under the window lock, release it, send the event to the headless display and wait until all is
 * idle. Callers must therefore not hold the window lock, or that wait could not end.
 */
#include "ControlsTest.h"
#include "RunningApp.h"

#include <app/Activity.h>
#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/ControlLook.h>

#include <cstring>
#include <optional>

namespace {

class Application : public testing::Environment {
public:
	void SetUp() override { running.emplace(); }
	void TearDown() override { running.reset(); }

private:
	std::optional<RunningApp> running;
};

// Registered while static objects are set up, before the tests run. Google Test takes ownership of
// the environment and deletes it.
const testing::Environment* const application = testing::AddGlobalTestEnvironment(new Application);

}  // namespace

void ControlsTest::SetUp()
{
	recorder = new Recorder;
}

void ControlsTest::TearDown()
{
	Idle();
	// Messengers instead of pointers, because a window may close by itself between being listed
	// and being quit.
	std::vector<BMessenger> windows;
	for (int32 i = be_app->CountWindows() - 1; i >= 0; i--) {
		if (BWindow* window = be_app->WindowAt(i))
			windows.emplace_back(window);
	}
	for (const BMessenger& window : windows) {
		BLooper* looper = nullptr;
		// LockTarget fails when the window is already gone. When it succeeds the lock is held, as
		// Quit requires, and Quit ends it along with the window.
		if (window.LockTarget() && window.Target(&looper) != nullptr)
			looper->Quit();
	}
	recorder->Lock();
	recorder->Quit();
	Idle();
}

BWindow* ControlsTest::NewWindow(BRect frame)
{
	BWindow* window = new BWindow(frame, "controls", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0);
	window->Lock();
	BView* content = new BView(window->Bounds(), "content", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	content->SetViewColor(ControlLook::panel);
	window->AddChild(content);
	window->Unlock();
	// Shown only once the content view is attached, so the first frame already has the panel grey.
	window->Show();
	Idle();
	return window;
}

BView* ControlsTest::Content(BWindow* window)
{
	return window->FindView("content");
}

void ControlsTest::Focus(BView* view)
{
	view->Window()->Lock();
	view->MakeFocus(true);
	view->Window()->Unlock();
	Idle();
}

BPoint ControlsTest::ScreenPoint(BView* view, BPoint where)
{
	BWindow* window = view->Window();
	window->Lock();
	const BPoint screen = view->ConvertToScreen(where);
	window->Unlock();
	return screen;
}

void ControlsTest::Click(BView* view, BPoint where)
{
	Display().Click(ScreenPoint(view, where));
	Idle();
}

void ControlsTest::Press(BView* view, BPoint where)
{
	const BPoint screen = ScreenPoint(view, where);
	// Moves there first, so the pointer is over the view before the button goes down.
	Display().MoveMouse(screen);
	Display().PressMouse(screen);
	Idle();
}

void ControlsTest::MoveTo(BView* view, BPoint where)
{
	Display().MoveMouse(ScreenPoint(view, where));
	Idle();
}

void ControlsTest::Release(BView* view, BPoint where)
{
	const BPoint screen = ScreenPoint(view, where);
	Display().MoveMouse(screen);
	Display().ReleaseMouse(screen);
	Idle();
}

BPoint ControlsTest::Middle(BRect rect)
{
	// Rounds down to whole pixels: a ramp of (0, 0, 319, 25) gives (159, 12).
	return BPoint(std::floor((rect.left + rect.right) / 2),
		std::floor((rect.top + rect.bottom) / 2));
}

BWindow* ControlsTest::FindWindow(const char* title)
{
	for (int32 i = 0; i < be_app->CountWindows(); i++) {
		BWindow* window = be_app->WindowAt(i);
		// WindowAt can return null when a window closes during the loop.
		if (window != nullptr && std::strcmp(window->Title(), title) == 0)
			return window;
	}
	return nullptr;
}

BWindow* ControlsTest::WaitForWindow(const char* title, const std::function<bool()>& gaveUp)
{
	// Found, and it has presented a frame.
	Activity::WaitUntil([&] {
		BWindow* window = FindWindow(title);
		// `gaveUp` is asked first, so the wait also ends when the window will never appear. A
		// window that has not presented a frame yet has a picture of width 0.
		return gaveUp() || (window != nullptr && Display().Pixels(window).Width() > 0);
	});
	Idle();
	// Looked up again, since the window may have closed during the wait; the result can be null.
	return FindWindow(title);
}

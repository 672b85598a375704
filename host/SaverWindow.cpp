#include "SaverWindow.h"

#include <app/Message.h>
#include <interface/View.h>
#include <screensaver/ScreenSaver.h>

#include <cmath>
#include <cstring>

namespace {

// Farther than a hand resting on the mouse or a synthetic motion strays.
constexpr float kClearMove = 10;

}  // namespace

SaverWindow::SaverWindow(BRect frame, std::unique_ptr<BScreenSaver> saver, bool preview,
	EndOn endOn, std::function<void(bool started)> onEnded)
	: BWindow(frame, "BeVELK", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0),
	  endOn(endOn),
	  onEnded(std::move(onEnded))
{
	// The saver draws on the screen's own pixels, whatever the interface's scale; a run's pixel
	// scale magnifies them otherwise.
	SetDeviceScale(1);
	BView* view = SaverRunner::NewView(Bounds());
	AddChild(view);
	runner = std::make_unique<SaverRunner>(std::move(saver), view, preview);
}

void SaverWindow::Show()
{
	// The saver reads its view's bounds as it starts: start it once the window has its size.
	BWindow::Show();
	runner->Start();
}

bool SaverWindow::QuitRequested()
{
	runner->Stop();
	return ended;
}

void SaverWindow::FrameMoved(BPoint newPosition)
{
	// The pointer is seen from the window: where it was before the window moved (a window manager
	// puts a new window in place, then makes it full screen) says nothing of where it is now.
	pointerSeen = false;
}

void SaverWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (Ends(*message))
		runner->Stop();
	BWindow::DispatchMessage(message, handler);
}

void SaverWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kEndRun:
		runner->Stop();
		break;
	case kRestartRun:
		runner->Restart();
		break;
	case SaverRunner::kEnded:
		ended = true;
		onEnded(runner->Wait());
		Quit();
		break;
	default:
		BWindow::MessageReceived(message);
	}
}

bool SaverWindow::Ends(const BMessage& message)
{
	switch (message.what) {
	case B_KEY_DOWN: {
		if (endOn.keys != EndOn::Keys::escapeOrQ)
			return endOn.keys == EndOn::Keys::any;
		const char* bytes = "";
		message.FindString("bytes", &bytes);
		return strcmp(bytes, "\x1b") == 0 || strcmp(bytes, "q") == 0 || strcmp(bytes, "Q") == 0;
	}
	// A modifier alone (people tap Shift to wake a screen) ends what any key ends.
	case B_MODIFIERS_CHANGED:
		return endOn.keys == EndOn::Keys::any;
	case B_MOUSE_DOWN:
		return endOn.clicks;
	case B_MOUSE_MOVED: {
		// In the screen's pixels, whatever the window's pixel scale.
		BPoint where;
		if (!endOn.moves || message.FindPoint("screen_where", &where) != B_OK)
			return false;
		// The first motion only says where the pointer rests: windows that appear under it
		// report it without anyone touching the mouse.
		if (!pointerSeen) {
			pointerSeen = true;
			firstPointer = where;
			return false;
		}
		return std::hypot(where.x - firstPointer.x, where.y - firstPointer.y) > kClearMove;
	}
	default:
		return false;
	}
}

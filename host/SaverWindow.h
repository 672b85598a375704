#pragma once

#include "SaverRunner.h"

#include <interface/Window.h>

#include <functional>
#include <memory>

class BScreenSaver;

// The window of one run: a saver view filling it, the runner that drives the saver on that view,
// and the input that ends the run in this mode. The window quits once the run has ended.
class SaverWindow : public BWindow {
public:
	// What ends a run besides a close request and kEndRun.
	struct EndOn {
		enum class Keys { none, escapeOrQ, any };
		Keys keys = Keys::none;
		bool clicks = false;
		bool moves = false;  // the pointer clearly moved from where it first was seen

		// A run that fills the screen, started by the user or by the Test button.
		static constexpr EndOn FullScreen() { return {Keys::any, true, true}; }
	};
	// Asks the run to end, from anywhere (a signal, the owner).
	static constexpr uint32 kEndRun = four_cc("svEn");
	// Asks the run to start its saver over, from anywhere (a locker's SIGUSR1).
	static constexpr uint32 kRestartRun = four_cc("svRs");

	// `onEnded` runs on the window's thread once the saver is gone, told whether it started.
	SaverWindow(BRect frame, std::unique_ptr<BScreenSaver> saver, bool preview, EndOn endOn,
		std::function<void(bool started)> onEnded);

	// Draws the frames per second in a corner; call before Show.
	void ShowFrameRate() { runner->ShowFrameRate(); }
	void Show() override;
	bool QuitRequested() override;
	void FrameMoved(BPoint newPosition) override;
	void DispatchMessage(BMessage* message, BHandler* handler) override;
	void MessageReceived(BMessage* message) override;

private:
	bool Ends(const BMessage& message);

	EndOn endOn;
	std::function<void(bool)> onEnded;
	std::unique_ptr<SaverRunner> runner;
	bool ended = false;
	bool pointerSeen = false;
	BPoint firstPointer;
};

/*
 * Runs one saver on a thread of its own, where each pass locks the window, starts the saver over
 * if needed, draws a frame, unlocks and sleeps until the next deadline. The sleep is a timed wait
 * on stopSem, so the semaphore is both the frame timer and the stop signal, and Stop cuts a sleep
 * short. `started` belongs to the run's thread until Wait has joined it.
 */
#include "SaverRunner.h"

#include <app/Message.h>
#include <interface/View.h>
#include <interface/Window.h>
#include <kernel/OS.h>
#include <screensaver/ScreenSaver.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A window being resized by hand passes through many sizes; the run starts over on the last.
constexpr bigtime_t kSettleTime = 250000;

}  // namespace

SaverRunner::SaverRunner(std::unique_ptr<BScreenSaver> saver, BView* view, bool preview)
	: saver(std::move(saver)), view(view), preview(preview)
{
	stopSem = create_sem(0, "saver runner stop");
	if (stopSem < 0)
		throw std::runtime_error("cannot create the saver runner's semaphore");
}

SaverRunner::~SaverRunner()
{
	Stop();
	Wait();
	delete_sem(stopSem);
}

void SaverRunner::Start()
{
	thread = spawn_thread(&SaverRunner::Run, "saver runner", B_DISPLAY_PRIORITY, this);
	if (thread < 0 || resume_thread(thread) != B_OK)
		throw std::runtime_error("cannot start the saver's thread");
}

void SaverRunner::Stop()
{
	release_sem(stopSem);
}

bool SaverRunner::Wait()
{
	// Clearing the id lets a later call, such as the destructor's, skip the join and return the
	// same result.
	if (thread >= 0) {
		status_t result;
		wait_for_thread(thread, &result);
		thread = -1;
	}
	return started;
}

bigtime_t SaverRunner::TickOf(const BScreenSaver& saver)
{
	return std::max<bigtime_t>(saver.TickSize(), 1000);
}

BView* SaverRunner::NewView(BRect frame)
{
	BView* view = new BView(frame, "saver", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	view->SetViewColor(B_TRANSPARENT_COLOR);
	return view;
}

int32 SaverRunner::Run(void* data)
{
	static_cast<SaverRunner*>(data)->Loop();
	return 0;
}

void SaverRunner::Loop()
{
	BWindow* window = view->Window();
	if (window->Lock()) {
		started = saver->StartSaver(view, preview) == B_OK;
		runBounds = newBounds = view->Bounds();
		window->Unlock();
	}
	if (started) {
		bigtime_t deadline = system_time();
		// Frame 0 is drawn only right after a start, so the count wraps from INT32_MAX to 1.
		for (int32 frame = 0;; frame = frame == INT32_MAX ? 1 : frame + 1) {
			if (!window->Lock())
				break;
			// The exchange takes the request and clears it in one step, so one that arrives later
			// is kept for the next frame.
			const bool restarting = restart.exchange(false);
			if (Resized(view->Bounds()) || restarting) {
				saver->StopSaver();
				started = saver->StartSaver(view, preview) == B_OK;
				runBounds = view->Bounds();
				frame = 0;
			}
			if (started) {
				saver->Draw(view, frame);
				if (frameRate)
					frameRate->Draw(view, system_time());
				window->Flush();
			}
			// The window is unlocked before the sleep, so its own thread can handle messages
			// between frames.
			window->Unlock();
			if (!started)
				break;
			bigtime_t tick = TickOf(*saver);
			deadline += tick;
			if (acquire_sem_etc(stopSem, 1, B_ABSOLUTE_TIMEOUT, deadline) != B_TIMED_OUT)
				break;
			// Woken more than a tick late (a suspended machine): go on from now instead of
			// racing through the frames missed.
			if (bigtime_t now = system_time(); now - deadline > tick)
				deadline = now;
		}
		if (started)
			saver->StopSaver();
	}
	saver.reset();
	window->PostMessage(kEnded);
}

bool SaverRunner::Resized(BRect bounds)
{
	// Going back to the run's size drops the pending one. With sizes first seen at 0 and 100000
	// µs, the second must hold until 350000.
	if (bounds == runBounds) {
		newBounds = bounds;
		return false;
	}
	const bigtime_t now = system_time();
	if (bounds != newBounds) {
		newBounds = bounds;
		newSince = now;
		return false;
	}
	return now - newSince >= kSettleTime;
}

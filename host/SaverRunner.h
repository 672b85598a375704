#pragma once

#include "FrameRateOverlay.h"

#include <graphics/Rect.h>
#include <support/SupportDefs.h>

#include <atomic>
#include <memory>

class BScreenSaver;
class BView;

// The host thread of one run: StartSaver, then Draw(view, frame) once per tick with the view's
// window locked and each frame presented, then StopSaver, then the saver is deleted. Ticks are
// paced by deadlines, so frames keep their rate however long each takes to draw. A saver lays
// out its fireworks for the view's size as it starts, so once the view has kept a new size for a
// moment the run starts over on it (StopSaver, StartSaver, frame 0). Once the saver is gone,
// whichever way the run ended, kEnded is posted to the view's window.
class SaverRunner {
public:
	static constexpr uint32 kEnded = four_cc("svDn");

	// `view` must be in a window that outlives the run.
	SaverRunner(std::unique_ptr<BScreenSaver> saver, BView* view, bool preview);
	~SaverRunner();  // stops the run and waits for it
	SaverRunner(const SaverRunner&) = delete;
	SaverRunner& operator=(const SaverRunner&) = delete;

	// Draws the frames per second over every frame; call before Start.
	void ShowFrameRate() { frameRate = std::make_unique<FrameRateOverlay>(); }
	void Start();
	// Asks the run to end and returns at once; safe from any thread, any number of times.
	void Stop();
	// Asks the run to start over (StopSaver, StartSaver, frame 0) before its next frame; from any
	// thread.
	void Restart() { restart = true; }
	// Waits for the run to end; false when StartSaver failed.
	bool Wait();

	// The tick to pace a saver by: a tick under 1 ms would spin, so it runs at 1 ms.
	static bigtime_t TickOf(const BScreenSaver& saver);
	// A view for a saver to draw on: it follows its parent's size, and the window never erases
	// it, since the saver clears it on its own schedule and relies on what it drew staying.
	static BView* NewView(BRect frame);

private:
	static int32 Run(void* data);
	void Loop();
	// Whether the view has kept a size other than the run's long enough to start over on it.
	bool Resized(BRect bounds);

	std::unique_ptr<BScreenSaver> saver;
	BView* view;
	bool preview;
	sem_id stopSem = -1;
	thread_id thread = -1;
	bool started = false;
	std::atomic<bool> restart = false;
	std::unique_ptr<FrameRateOverlay> frameRate;
	BRect runBounds;  // the view's bounds when the saver started
	BRect newBounds;  // a size the view has taken since, and since when
	bigtime_t newSince = 0;
};

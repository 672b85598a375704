#pragma once

#include <support/SupportDefs.h>

#include <functional>
#include <memory>

class BScreenSaver;
class BView;

// The host thread of one run: StartSaver, then Draw(view, frame) once per tick with the view's
// window locked and each frame presented, then StopSaver, then the saver is deleted. Ticks are
// paced by deadlines, so frames keep their rate however long each takes to draw.
class SaverRunner {
public:
	// `onEnd` runs on the runner's thread once the saver is gone, whichever way the run ended.
	SaverRunner(std::unique_ptr<BScreenSaver> saver, BView* view, bool preview,
		std::function<void()> onEnd = {});
	~SaverRunner();  // stops the run and waits for it
	SaverRunner(const SaverRunner&) = delete;
	SaverRunner& operator=(const SaverRunner&) = delete;

	void Start();
	// Asks the run to end and returns at once; safe from any thread, any number of times.
	void Stop();
	// Waits for the run to end; false when StartSaver failed.
	bool Wait();

	// The tick to pace a saver by: a tick under 1 ms would spin, so it runs at 1 ms.
	static bigtime_t TickOf(const BScreenSaver& saver);

private:
	static int32 Run(void* data);
	void Loop();

	std::unique_ptr<BScreenSaver> saver;
	BView* view;
	bool preview;
	std::function<void()> onEnd;
	sem_id stopSem = -1;
	thread_id thread = -1;
	bool started = false;
};

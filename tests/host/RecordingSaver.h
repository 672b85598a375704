#pragma once

#include <screensaver/ScreenSaver.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What a host asked of a RecordingSaver, in order: "StartSaver 320x240 preview",
// "Draw 0 320x240", "StopSaver", "deleted"; "unlocked" is added to a call made without the
// view's window locked, "other thread" to one made on another thread than StartSaver's.
class SaverJournal {
public:
	void Add(const std::string& call, bigtime_t time = 0);
	std::vector<std::string> Calls();
	std::vector<bigtime_t> DrawTimes();
	int32 Draws();
	// Returns once `done` holds for the calls so far, or false after a generous limit.
	bool WaitFor(const std::function<bool(const std::vector<std::string>&)>& done);

private:
	std::mutex mutex;
	std::condition_variable changed;
	std::vector<std::string> calls;
	std::vector<bigtime_t> drawTimes;
};

// A saver that writes down every call of the host, and draws only a mark on frame 0: a black
// view with a white square at (2, 2)-(5, 5), so a window that erased it would show.
class RecordingSaver : public BScreenSaver {
public:
	struct Script {
		status_t startResult = B_OK;
		bigtime_t tick = 1000;
		// Virtual time each Draw takes: it moves the virtual clock on by this much.
		bigtime_t drawCost = 0;
	};

	RecordingSaver(SaverJournal* journal, Script script);
	~RecordingSaver() override;

	status_t StartSaver(BView* view, bool preview) override;
	void Draw(BView* view, int32 frame) override;
	void StopSaver() override;

private:
	std::string Terms(BView* view) const;

	SaverJournal* journal;
	Script script;
	thread_id hostThread = -1;
};

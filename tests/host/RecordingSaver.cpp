/*
 * Writes down the calls a host makes to a screen saver, in a journal that other threads can read
 * or wait on. Entries are added and copied out under one mutex, and each new one wakes the
 * waiters. StartSaver has to come first, as it notes the thread that later calls are compared
 * with.
 */
#include "RecordingSaver.h"

#include <interface/View.h>
#include <interface/Window.h>
#include <kernel/OS.h>
#include <kernel/VirtualClock.h>

#include <algorithm>
#include <chrono>

void SaverJournal::Add(const std::string& call, bigtime_t time)
{
	// Notified under the lock: a waiter that sees the last call may destroy the journal.
	std::lock_guard<std::mutex> lock(mutex);
	calls.push_back(call);
	if (call.starts_with("Draw"))
		drawTimes.push_back(time);
	changed.notify_all();
}

std::vector<std::string> SaverJournal::Calls()
{
	std::lock_guard<std::mutex> lock(mutex);
	return calls;
}

std::vector<bigtime_t> SaverJournal::DrawTimes()
{
	std::lock_guard<std::mutex> lock(mutex);
	return drawTimes;
}

int32 SaverJournal::Draws()
{
	std::lock_guard<std::mutex> lock(mutex);
	return int32(drawTimes.size());
}

bool SaverJournal::WaitFor(const std::function<bool(const std::vector<std::string>&)>& done)
{
	std::unique_lock<std::mutex> lock(mutex);
	// The condition runs with the mutex held, so it must use the calls it is given: calling the
	// journal's own methods from it would deadlock.
	return changed.wait_for(lock, std::chrono::seconds(60), [&] { return done(calls); });
}

RecordingSaver::RecordingSaver(SaverJournal* journal, Script script)
	: BScreenSaver(nullptr, 0), journal(journal), script(script)
{
}

RecordingSaver::~RecordingSaver()
{
	// The journal has to outlive the saver, which writes its last entry here.
	journal->Add("deleted");
}

status_t RecordingSaver::StartSaver(BView* view, bool preview)
{
	// Set before Terms runs, or the StartSaver entry itself would say "other thread".
	hostThread = find_thread(nullptr);
	SetTickSize(script.tick);
	journal->Add("StartSaver" + Terms(view) + (preview ? " preview" : ""));
	return script.startResult;
}

void RecordingSaver::Draw(BView* view, int32 frame)
{
	// Taken before drawing, so that the recorded time is when the frame began, without the
	// drawCost added below.
	bigtime_t now = system_time();
	if (frame == 0) {
		view->SetLowColor(0, 0, 0);
		view->FillRect(view->Bounds(), B_SOLID_LOW);
		view->SetHighColor(255, 255, 255);
		view->FillRect(BRect(2, 2, 5, 5));
	}
	journal->Add("Draw " + std::to_string(frame) + Terms(view), now);
	if (script.drawCost > 0)
		advance_virtual_clock(script.drawCost);
}

void RecordingSaver::StopSaver()
{
	journal->Add(
		"StopSaver" + std::string(find_thread(nullptr) == hostThread ? "" : " other thread"));
}

std::string RecordingSaver::Terms(BView* view) const
{
	BRect bounds = view->Bounds();
	std::string terms = " " + std::to_string(bounds.IntegerWidth() + 1) + "x"
		+ std::to_string(bounds.IntegerHeight() + 1);
	if (!view->Window()->IsLocked())
		terms += " unlocked";
	if (find_thread(nullptr) != hostThread)
		terms += " other thread";
	return terms;
}

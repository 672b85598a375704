/*
 * Keeps a list of saver windows matched to the current monitors and runs them as one. Follow
 * compares monitors and list, asking stale windows to end and opening missing ones. Each window
 * reports its end with a kSaverEnded message, and only then does Ended drop its entry. An end that
 * was not asked for leads to EndAll, which finishes once the list is empty.
 */
#include "MonitorSavers.h"

#include "PixelScale.h"

#include <app/Message.h>
#include <interface/Screen.h>
#include <screensaver/ScreenSaver.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

MonitorSavers::MonitorSavers(MakeSaver makeSaver, Options options,
	std::function<void(bool started)> onEnded)
	: BLooper("monitor savers"),
	  makeSaver(std::move(makeSaver)),
	  options(std::move(options)),
	  onEnded(std::move(onEnded))
{
}

void MonitorSavers::Start()
{
	// Watching first: a change before the first look is then followed after it.
	BScreen().WatchMonitors(BMessenger(this));
	const std::string error = Follow();
	if (windows.empty()) {
		// Quit deletes this looper, so nothing but the local `error` is used after it.
		Quit();
		throw std::runtime_error(
			error.empty() ? "the display reports no monitor to run on" : error);
	}
	if (!error.empty())
		fprintf(stderr, "bevelk: %s\n", error.c_str());
	Run();
}

void MonitorSavers::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kMonitorsChanged:
		// A window opened now would prolong a run that is already ending.
		if (endingAll)
			break;
		if (const std::string error = Follow(); !error.empty())
			fprintf(stderr, "bevelk: %s\n", error.c_str());
		break;
	case SaverWindow::kEndRun:
		EndAll();
		break;
	case SaverWindow::kRestartRun:
		for (const Placed& placed : windows)
			placed.window.SendMessage(SaverWindow::kRestartRun);
		break;
	case kSaverEnded: {
		int32 id = 0;
		bool started = false;
		message->FindInt32("id", &id);
		message->FindBool("started", &started);
		Ended(id, started);
		break;
	}
	default:
		BLooper::MessageReceived(message);
	}
}

std::string MonitorSavers::Follow()
{
	std::string error;
	std::vector<Area> wanted;
	for (const Monitor& monitor : BScreen().Monitors()) {
		if (!options.only || monitor.name == *options.only)
			wanted.push_back({monitor.name, monitor.Frame(), ScaleFor(monitor, options.scale)});
	}
	// A monitor that moved or changed size gets a new saver made for its new bounds.
	for (Placed& placed : windows) {
		// Name, frame and scale must all match: a monitor going from 1920 to 2560 pixels wide ends
		// its window here, but the entry stays until that window reports back.
		if (!placed.ending
			&& std::find(wanted.begin(), wanted.end(), placed.area) == wanted.end()) {
			placed.ending = true;
			placed.window.SendMessage(SaverWindow::kEndRun);
		}
	}
	for (const Area& area : wanted) {
		// An ending window covers nothing, so a monitor that returns quickly gets a new one.
		const bool covered = std::any_of(windows.begin(), windows.end(),
			[&](const Placed& placed) { return !placed.ending && placed.area == area; });
		if (covered)
			continue;
		try {
			Open(area);
		} catch (const std::runtime_error& failure) {
			error = "no saver on monitor " + area.monitor + ": " + failure.what();
		}
	}
	return error;
}

void MonitorSavers::Open(const Area& area)
{
	// Made first: if this throws, there is no window or entry to undo.
	std::unique_ptr<BScreenSaver> saver = makeSaver();
	const int32 id = nextId++;
	BMessenger self(this);
	auto* window = new SaverWindow(area.frame, std::move(saver), false, options.endOn,
		[self, id](bool started) {
			// Sent as a message, so the looper itself changes the list, whichever thread the
			// callback runs on.
			BMessage ended(kSaverEnded);
			ended.AddInt32("id", id);
			ended.AddBool("started", started);
			self.SendMessage(&ended);
		});
	window->SetFullScreen(area.frame);
	window->SetPixelScale(area.scale);
	if (options.showFrameRate)
		window->ShowFrameRate();
	windows.push_back({id, area, BMessenger(window)});
	window->Show();
}

void MonitorSavers::EndAll()
{
	endingAll = true;
	for (Placed& placed : windows) {
		placed.ending = true;
		placed.window.SendMessage(SaverWindow::kEndRun);
	}
	// Reached again from Ended as each window goes; the last one finishes the run.
	if (windows.empty()) {
		onEnded(!failed);
		Quit();
	}
}

void MonitorSavers::Ended(int32 id, bool started)
{
	auto found = std::find_if(windows.begin(), windows.end(),
		[id](const Placed& placed) { return placed.id == id; });
	if (found == windows.end())
		return;
	// Read before the erase, which invalidates `found`.
	const bool asked = found->ending;
	windows.erase(found);
	// Input on one, a close or a saver that cannot start ends them all.
	if (!asked) {
		failed |= !started;
		EndAll();
	} else if (endingAll) {
		EndAll();
	}
}

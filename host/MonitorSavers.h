#pragma once

#include "SaverWindow.h"

#include <app/Looper.h>
#include <app/Messenger.h>
#include <graphics/Rect.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BScreenSaver;

// The savers of a full-screen run: one full-screen SaverWindow on each monitor (or in each
// monitor's rectangle of the root window), each with a saver of its own on its own bounds. Input
// that ends one ends them all; monitors that come, go or change are followed. Once every saver is
// gone after the run was ended, it tells its owner and quits.
class MonitorSavers : public BLooper {
public:
	// Where one saver shows: its monitor's place and the pixel scale the run picked there, at
	// which its view is the frame's size divided by the scale (LogicalExtent), each of its pixels
	// an exact block of the screen's.
	struct Area {
		std::string monitor;
		BRect frame;
		int32 scale = 1;
		bool operator==(const Area& other) const = default;
	};
	struct Options {
		SaverWindow::EndOn endOn;
		std::optional<std::string> only;  // the name of the one monitor to run on
		uint32 scale = 0;                 // as asked: 0 for auto
		bool showFrameRate = false;
	};
	using MakeSaver = std::function<std::unique_ptr<BScreenSaver>()>;

	// `makeSaver` makes each saver and may throw std::runtime_error; `onEnded` runs on this
	// looper's thread, told whether every saver started.
	MonitorSavers(MakeSaver makeSaver, Options options, std::function<void(bool started)> onEnded);

	// Opens the windows on the monitors there are now and runs the looper. Throws
	// std::runtime_error when there is no monitor or the first saver cannot be made; the looper
	// is then deleted.
	void Start();
	void MessageReceived(BMessage* message) override;

private:
	static constexpr uint32 kSaverEnded = four_cc("svMe");

	struct Placed {
		int32 id;
		Area area;
		BMessenger window;
		bool ending = false;  // asked to end: its monitor went or changed
	};

	// Opens and ends windows to match the monitors; returns why a saver could not be made, if
	// one could not.
	std::string Follow();
	void Open(const Area& area);
	void EndAll();
	void Ended(int32 id, bool started);

	MakeSaver makeSaver;
	Options options;
	std::function<void(bool)> onEnded;
	std::vector<Placed> windows;
	int32 nextId = 1;
	bool endingAll = false;
	bool failed = false;  // a saver could not start
};

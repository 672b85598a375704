#pragma once

// The module's saver drawing on a canvas of its own on the virtual clock, as `bevelk render` runs
// it, with the settings given for this run only and a settings directory of its own; the start
// of the benchmarks that count what its frames change or cost to show.
#include <graphics/Canvas.h>
#include <interface/View.h>
#include <kernel/VirtualClock.h>
#include <saver/VelkSaver.h>
#include <settings/SettingKeys.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "TemporaryDirectory.h"

class VirtualClockSaver {
public:
	VirtualClockSaver(int32 width, int32 height, const std::vector<const SettingKey*>& given,
		const Settings& settings)
		: canvas(width, height),
		  view(BRect(0, 0, width - 1, height - 1), "saver", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
		use_virtual_clock(0);
		BMessage message = SettingsMessage(given, settings);
		saver = std::make_unique<VelkSaver>(&message, 0);
		srandom(1);
		view.SetOffscreenCanvas(&canvas);
		saver->StartSaver(&view, false);
	}

	~VirtualClockSaver()
	{
		// Stopping waits for the update thread, which sleeps on the virtual clock.
		std::atomic<bool> stopped = false;
		std::thread clock([&] {
			while (!stopped) {
				advance_virtual_clock(saver->TickSize());
				wait_for_virtual_clock_idle();
			}
		});
		saver->StopSaver();
		stopped = true;
		clock.join();
	}

	// Draws frame `frame`, a tick after the one before.
	void Draw(int32 frame)
	{
		if (frame > 0)
			advance_virtual_clock(saver->TickSize());
		wait_for_virtual_clock_idle();
		saver->Draw(&view, frame);
	}

	Canvas canvas;

private:
	TemporaryDirectory home;
	std::unique_ptr<VelkSaver> saver;
	BView view;
};

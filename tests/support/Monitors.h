#pragma once

#include <app/Looper.h>
#include <app/Message.h>
#include <display/Monitor.h>

#include <atomic>

// A monitor at (left, top) of width x height pixels, with its physical size in millimetres where
// known.
inline Monitor MakeMonitor(const char* name, int32 left, int32 top, int32 width, int32 height,
	int32 widthMm = 0, int32 heightMm = 0)
{
	Monitor monitor;
	monitor.name = name;
	monitor.left = left;
	monitor.top = top;
	monitor.width = width;
	monitor.height = height;
	monitor.widthMm = widthMm;
	monitor.heightMm = heightMm;
	return monitor;
}

// A looper that counts the news of changed monitors.
class MonitorWatcher : public BLooper {
public:
	MonitorWatcher() : BLooper("monitor watcher") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMonitorsChanged)
			changes++;
		else
			BLooper::MessageReceived(message);
	}
	std::atomic<int> changes = 0;
};

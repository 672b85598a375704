#pragma once

#include <app/Looper.h>
#include <app/Message.h>
#include <display/Monitor.h>

#include <atomic>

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

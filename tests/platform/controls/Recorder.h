#pragma once

#include <app/Looper.h>
#include <app/Message.h>

#include <mutex>
#include <vector>

// A looper that keeps a copy of every message it gets.
class Recorder : public BLooper {
public:
	Recorder();
	void MessageReceived(BMessage* message) override;
	std::vector<BMessage> Messages();

private:
	std::mutex mutex;
	std::vector<BMessage> messages;
};

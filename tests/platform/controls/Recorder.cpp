/*
 * Collects messages on the looper's thread and gives out copies, guarded by a mutex.
 */
#include "Recorder.h"

Recorder::Recorder() : BLooper("recorder")
{
	Run();
}

void Recorder::MessageReceived(BMessage* message)
{
	std::lock_guard<std::mutex> lock(mutex);
	messages.push_back(*message);
}

std::vector<BMessage> Recorder::Messages()
{
	std::lock_guard<std::mutex> lock(mutex);
	return messages;
}

#pragma once

#include <support/SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// Addresses a handler of a looper; safe to use after the looper is gone (sends then fail).
class BMessenger {
public:
	BMessenger() = default;
	explicit BMessenger(const BHandler* handler, const BLooper* looper = nullptr,
		status_t* result = nullptr);

	bool IsValid() const;
	BHandler* Target(BLooper** looper) const;
	status_t SendMessage(uint32 what) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = nullptr) const;
	bool LockTarget() const;

	bool operator==(const BMessenger& other) const = default;

private:
	int32 looperToken = -1;
	int32 handlerToken = -1;
	const BHandler* handler = nullptr;
};

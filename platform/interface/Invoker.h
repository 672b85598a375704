#pragma once

#include <app/Messenger.h>
#include <support/SupportDefs.h>

#include <memory>

class BHandler;
class BLooper;
class BMessage;

// Holds a message and a target, and sends a copy of the message there when invoked. Controls
// and menu items are invokers.
class BInvoker {
public:
	explicit BInvoker(BMessage* message = nullptr);
	virtual ~BInvoker();
	BInvoker(const BInvoker&) = delete;
	BInvoker& operator=(const BInvoker&) = delete;

	// Takes ownership; nullptr leaves the invoker without a message.
	virtual status_t SetMessage(BMessage* message);
	BMessage* Message() const { return message.get(); }
	uint32 Command() const;

	// The handler in its looper, or the looper itself when only a looper is given. Fails, and
	// leaves the target as it was, when the handler belongs to no looper. (nullptr, nullptr)
	// clears the target.
	virtual status_t SetTarget(const BHandler* handler, const BLooper* looper = nullptr);
	BHandler* Target(BLooper** looper = nullptr) const;

	// Sends a copy of `message`, or of the invoker's own message, with "when" (int64, the
	// system time) and the fields of AddInvokeFields. With no target set, the copy goes to
	// DefaultTarget(). Fails with B_BAD_VALUE when there is no message or nowhere to send it,
	// and with the send's error when the target or its looper is gone.
	virtual status_t Invoke(BMessage* message = nullptr);

protected:
	// Where messages go while no target is set; nullptr when there is nowhere.
	virtual BLooper* DefaultTarget() const;
	// Adds "source" (this invoker); subclasses add their own fields.
	virtual void AddInvokeFields(BMessage* copy) const;

private:
	std::unique_ptr<BMessage> message;
	BMessenger messenger;
	bool targetSet = false;
};

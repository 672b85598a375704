/*
 * Addresses a handler by the tokens of its looper and itself. The constructor checks the pair and
 * takes the tokens; each later call passes the looper's token to BLooper, so no looper pointer is
 * kept that could go stale.
 */
#include <app/Messenger.h>

#include <app/Handler.h>
#include <app/Looper.h>
#include <app/Message.h>

BMessenger::BMessenger(const BHandler* target, const BLooper* looper, status_t* result)
{
	status_t status = B_OK;
	// A target brings its own looper, and a looper given as well must be the same one. A looper
	// alone is itself the handler addressed.
	if (target != nullptr) {
		const BLooper* owner = target->Looper();
		if (owner == nullptr)
			status = B_BAD_VALUE;
		else if (looper != nullptr && looper != owner)
			status = B_MISMATCHED_VALUES;
		looper = owner;
	} else if (looper == nullptr) {
		status = B_BAD_VALUE;
	}
	// On failure the tokens keep their default of -1.
	if (status == B_OK) {
		looperToken = looper->Token();
		handler = target != nullptr ? target : looper;
		handlerToken = handler->token;
	}
	if (result != nullptr)
		*result = status;
}

bool BMessenger::IsValid() const
{
	return BLooper::LooperForToken(looperToken) != nullptr;
}

BHandler* BMessenger::Target(BLooper** looper) const
{
	BLooper* owner = BLooper::LooperForToken(looperToken);
	if (looper != nullptr)
		*looper = owner;
	return owner != nullptr ? const_cast<BHandler*>(handler) : nullptr;
}

status_t BMessenger::SendMessage(uint32 what) const
{
	BMessage message(what);
	return SendMessage(&message);
}

status_t BMessenger::SendMessage(BMessage* message, BHandler* replyTo) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	return BLooper::PostToToken(looperToken, handlerToken, *message);
}

bool BMessenger::LockTarget() const
{
	return BLooper::LockToken(looperToken);
}

/*
 * Stamps a copy of a message and sends it to the set target or, without one, to DefaultTarget().
 * The choice rests on targetSet, not on whether the messenger still works, so a target that is
 * gone yields an error, not a fallback.
 */
#include <interface/Invoker.h>

#include <app/Handler.h>
#include <app/Looper.h>
#include <app/Message.h>
#include <kernel/OS.h>

BInvoker::BInvoker(BMessage* message) : message(message) {}

BInvoker::~BInvoker() = default;

status_t BInvoker::SetMessage(BMessage* newMessage)
{
	message.reset(newMessage);
	return B_OK;
}

uint32 BInvoker::Command() const
{
	return message ? message->what : 0;
}

status_t BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	if (handler == nullptr && looper == nullptr) {
		messenger = BMessenger();
		targetSet = false;
		return B_OK;
	}
	status_t result = B_OK;
	// Built aside, so that a failure leaves the old target in place.
	BMessenger target(handler, looper, &result);
	if (result != B_OK)
		return result;
	messenger = target;
	targetSet = true;
	return B_OK;
}

BHandler* BInvoker::Target(BLooper** looper) const
{
	if (!targetSet) {
		if (looper != nullptr)
			*looper = nullptr;
		return nullptr;
	}
	return messenger.Target(looper);
}

status_t BInvoker::Invoke(BMessage* sent)
{
	const BMessage* original = sent != nullptr ? sent : message.get();
	if (original == nullptr)
		return B_BAD_VALUE;
	// Adding fields to the stored message itself would pile up another "when" and "source" at each
	// invocation.
	BMessage copy(*original);
	copy.AddInt64("when", system_time());
	AddInvokeFields(&copy);
	if (targetSet)
		return messenger.SendMessage(&copy);
	BLooper* fallback = DefaultTarget();
	return fallback != nullptr ? fallback->PostMessage(&copy) : B_BAD_VALUE;
}

BLooper* BInvoker::DefaultTarget() const
{
	return nullptr;
}

void BInvoker::AddInvokeFields(BMessage* copy) const
{
	copy->AddPointer("source", this);
}

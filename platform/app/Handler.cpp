/*
 * Numbers handlers from a shared atomic counter and passes unhandled messages down the nextHandler
 * chain.
 */
#include <app/Handler.h>

#include <app/Looper.h>

#include <atomic>

namespace {
std::atomic<int32> nextHandlerToken{1};
}

BHandler::BHandler(const char* name) : name(name != nullptr ? name : ""), token(nextHandlerToken++)
{
}

BHandler::~BHandler()
{
	if (looper != nullptr && looper != this)
		looper->RemoveHandler(this);
}

void BHandler::MessageReceived(BMessage* message)
{
	// A handler that is its own next would otherwise recurse without end.
	if (nextHandler != nullptr && nextHandler != this)
		nextHandler->MessageReceived(message);
}

void BHandler::SetName(const char* newName)
{
	name = newName != nullptr ? newName : "";
}

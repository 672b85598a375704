#pragma once

#include <support/SupportDefs.h>

#include <string>

class BLooper;
class BMessage;

class BHandler {
public:
	explicit BHandler(const char* name = nullptr);
	virtual ~BHandler();
	// A copy would share the looper's registration and, in views, the children it deletes.
	BHandler(const BHandler&) = delete;
	BHandler& operator=(const BHandler&) = delete;

	virtual void MessageReceived(BMessage* message);

	BLooper* Looper() const { return looper; }
	void SetName(const char* name);
	const char* Name() const { return name.c_str(); }
	void SetNextHandler(BHandler* handler) { nextHandler = handler; }
	BHandler* NextHandler() const { return nextHandler; }

private:
	friend class BLooper;
	friend class BMessenger;
	std::string name;
	int32 token;  // names the handler in queued messages, so a deleted one is never reached
	BLooper* looper = nullptr;
	BHandler* nextHandler = nullptr;
};

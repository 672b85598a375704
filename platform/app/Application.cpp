#include <app/Application.h>

#include <app/MainLoop.h>
#include <app/WindowRegistry.h>

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature) : BLooper(signature)
{
	be_app = this;
	MainLoop::Get().ApplicationCreated();
	// Run may be called on another thread than this one; the loop locks around each message.
	Unlock();
}

BApplication::~BApplication()
{
	// Windows left open are quit, the newest (alerts, dialogs) first.
	for (const BMessenger& messenger : WindowRegistry::NewestFirst()) {
		BLooper* looper = nullptr;
		if (messenger.LockTarget() && messenger.Target(&looper) != nullptr)
			looper->Quit();
	}
	be_app = nullptr;
}

thread_id BApplication::Run()
{
	if (Lock()) {
		ReadyToRun();
		Unlock();
	}
	MainLoop::Get().Run([this] { return DispatchQueued(); });
	return Thread();
}

void BApplication::Quit()
{
	RequestQuit();
}

bool BApplication::QuitRequested()
{
	return true;
}

void BApplication::ReadyToRun() {}

void BApplication::MessageQueued()
{
	MainLoop::Get().Wake();
}

int32 BApplication::CountWindows() const
{
	return WindowRegistry::Count();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return WindowRegistry::At(index);
}

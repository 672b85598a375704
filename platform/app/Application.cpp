#include <app/Application.h>

#include <display/DisplayServer.h>
#include <interface/Window.h>

BApplication* be_app = nullptr;

BApplication::BApplication(const char* signature) : BLooper(signature)
{
	be_app = this;
	DisplayServer::Get().ApplicationCreated();
	// Run may be called on another thread than this one; the loop locks around each message.
	Unlock();
}

BApplication::~BApplication()
{
	// Windows left open are quit, the newest (alerts, dialogs) first.
	std::vector<BMessenger> windows;
	DisplayServer& server = DisplayServer::Get();
	for (int32 i = server.CountWindows() - 1; i >= 0; i--) {
		if (BWindow* window = server.WindowAt(i))
			windows.emplace_back(window);
	}
	for (const BMessenger& messenger : windows) {
		BLooper* looper = nullptr;
		if (messenger.LockTarget() && messenger.Target(&looper) != nullptr)
			looper->Quit();
	}
	be_app = nullptr;
}

thread_id BApplication::Run()
{
	DisplayServer& server = DisplayServer::Get();
	if (Lock()) {
		ReadyToRun();
		Unlock();
	}
	server.Run([this] { return DispatchQueued(); });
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
	DisplayServer::Get().Wake();
}

int32 BApplication::CountWindows() const
{
	return DisplayServer::Get().CountWindows();
}

BWindow* BApplication::WindowAt(int32 index) const
{
	return DisplayServer::Get().WindowAt(index);
}

#pragma once

#include <app/Looper.h>

class BWindow;

// Runs the main loop (the display's event pump) on the thread that calls Run(), the main thread:
// it routes input to windows as messages and presents their canvases. Nothing blocks that thread.
// The windows are those the interface kit registered (WindowRegistry).
class BApplication : public BLooper {
public:
	explicit BApplication(const char* signature);
	~BApplication() override;

	thread_id Run() override;  // returns when the application quits
	void Quit() override;
	bool QuitRequested() override;
	virtual void ReadyToRun();

	int32 CountWindows() const;
	BWindow* WindowAt(int32 index) const;

protected:
	void MessageQueued() override;
};

extern BApplication* be_app;

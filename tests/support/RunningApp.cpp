/*
 * Makes and runs a BApplication on a second thread, and holds the constructor back until that
 * thread has made it or recorded why the display did not open.
 */
#include "RunningApp.h"

#include <app/AppDefs.h>

#include <future>

RunningApp::RunningApp()
{
	Start(std::nullopt);
}

RunningApp::RunningApp(const DisplayOptions& options)
{
	Start(options);
}

RunningApp::~RunningApp()
{
	if (app != nullptr)
		app->PostMessage(B_QUIT_REQUESTED);
	// The thread is still inside Run until joined, so the delete must follow.
	pump.join();
	delete app;
}

void RunningApp::Start(const std::optional<DisplayOptions>& options)
{
	std::promise<void> made;
	pump = std::thread([this, options, &made] {
		std::string why;
		if (options && OpenDisplay(*options, &why) != B_OK) {
			error = "cannot open the display: " + why;
			made.set_value();
			return;
		}
		app = new BApplication("application/x-vnd.bevelk-test");
		made.set_value();
		app->Run();
	});
	made.get_future().wait();
}

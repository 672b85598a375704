#include "SettingsCommand.h"

#include "CommandLine.h"
#include "HostDisplay.h"
#include "ModuleLoader.h"
#include "SettingsWindow.h"
#include "SignalWatcher.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <screensaver/ScreenSaver.h>

int RunSettingsCommand(const CommandLine& line)
{
	ModuleLoader module(line.module);
	OpenHostDisplay({});
	BApplication application("application/x-vnd.BeVELK");
	auto* window = new SettingsWindow(module, module.Instantiate(), module.Instantiate());
	BMessenger messenger(window);
	SignalWatcher signals([messenger] { messenger.SendMessage(B_QUIT_REQUESTED); });
	window->Show();
	RunHostApplication(application);
	return 0;
}

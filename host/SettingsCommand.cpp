#include "SettingsCommand.h"

#include "CommandLine.h"
#include "HostDisplay.h"
#include "ModuleLoader.h"
#include "PixelScale.h"
#include "SettingsWindow.h"
#include "SignalWatcher.h"
#include "settings/Settings.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/Screen.h>
#include <screensaver/ScreenSaver.h>

namespace {

// The scale asked for, else the stored one, as picked on the monitor where the window opens. A
// compositor that scales windows itself has picked it already: there auto matches its scale.
int32 WindowScale(const CommandLine& line)
{
	const std::vector<Monitor> monitors = BScreen().Monitors();
	Monitor under = monitors.empty() ? Monitor() : monitors.front();
	for (const Monitor& monitor : monitors) {
		if (monitor.Frame().Contains(SettingsWindow::kLeftTop)) {
			under = monitor;
			break;
		}
	}
	const uint32 asked = line.scale.value_or(ReadSettings().scale);
	if (asked == 0 && under.compositorScale > 0)
		return ScaleFor(under, uint32(under.compositorScale));
	return ScaleFor(under, asked);
}

}  // namespace

int RunSettingsCommand(const CommandLine& line)
{
	ModuleLoader module(line.module);
	OpenHostDisplay({});
	// Its dialogs, menus and alerts take it too.
	BScreen::SetDeviceScale(WindowScale(line));
	BApplication application("application/x-vnd.BeVELK");
	auto* window = new SettingsWindow(module, module.Instantiate(), module.Instantiate());
	BMessenger messenger(window);
	SignalWatcher signals([messenger] { messenger.SendMessage(B_QUIT_REQUESTED); });
	window->Show();
	RunHostApplication(application);
	return 0;
}

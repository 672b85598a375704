#include "RunCommand.h"

#include "CommandLine.h"
#include "HostDisplay.h"
#include "ModuleLoader.h"
#include "RunSettings.h"
#include "SaverWindow.h"
#include "SignalWatcher.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <screensaver/ScreenSaver.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace {

using Mode = CommandLine::Mode;
using Keys = SaverWindow::EndOn::Keys;

constexpr float kPreviewWidth = 320;
constexpr float kPreviewHeight = 240;
// Where a new window asks to be; the window manager may place it elsewhere.
constexpr float kWindowLeft = 64;
constexpr float kWindowTop = 64;

struct Setup {
	DisplayOptions display;
	BRect frame{kWindowLeft, kWindowTop, kWindowLeft + kPreviewWidth - 1,
		kWindowTop + kPreviewHeight - 1};
	bool fullScreen = false;
	bool preview = false;
	SaverWindow::EndOn endOn;
};

Setup Resolve(const CommandLine& line)
{
	Mode mode = line.mode;
	uint32 windowId = line.windowId;
	// A daemon that hands its window over in the environment may still pass -root.
	const char* daemonWindow = getenv("XSCREENSAVER_WINDOW");
	if ((mode == Mode::Automatic || mode == Mode::Root) && daemonWindow != nullptr
		&& daemonWindow[0] != '\0') {
		auto id = CommandLine::ParseWindowId(daemonWindow);
		if (!id)
			throw std::runtime_error("XSCREENSAVER_WINDOW holds '" + std::string(daemonWindow)
				+ "', which is not a window id");
		mode = Mode::WindowId;
		windowId = *id;
	}
	if (mode == Mode::Automatic && !HasDisplay()) {
		if (!isatty(STDOUT_FILENO))
			throw std::runtime_error(std::string(kNoDisplay)
				+ " and no terminal: run it on a desktop or set DISPLAY, give --terminal in a "
				  "terminal, or write pictures with 'bevelk render'");
		mode = Mode::Terminal;
	}

	Setup setup;
	switch (mode) {
	case Mode::Automatic:
		setup.fullScreen = true;
		setup.endOn = {Keys::any, true, true};
		break;
	case Mode::Window:
		setup.frame.right = kWindowLeft + float(line.width - 1);
		setup.frame.bottom = kWindowTop + float(line.height - 1);
		setup.endOn.keys = Keys::escapeOrQ;
		break;
	case Mode::Preview:
		setup.preview = true;
		setup.endOn.keys = Keys::escapeOrQ;
		break;
	case Mode::Terminal:
		setup.display.kind = DisplayOptions::Kind::terminal;
		setup.endOn.keys = Keys::any;
		break;
	// The daemon's window is the whole screen of such a run, and the run follows its size.
	case Mode::Root:
		setup.display.rootWindow = true;
		setup.fullScreen = true;
		break;
	case Mode::WindowId:
		setup.display.foreignWindow = windowId;
		setup.fullScreen = true;
		break;
	}
	return setup;
}

}  // namespace

int RunSaverCommand(const CommandLine& line)
{
	Setup setup = Resolve(line);
	ModuleLoader module(line.module);
	OpenHostDisplay(setup.display);
	BApplication application("application/x-vnd.BeVELK");
	std::unique_ptr<BScreenSaver> saver;
	{
		RunSettings settings(line.settingsGiven, line.settings);
		saver = module.Instantiate();
	}
	if (line.seed)
		srandom(*line.seed);

	std::atomic<bool> started = false;
	auto* window = new SaverWindow(setup.frame, std::move(saver), setup.preview, setup.endOn,
		[&started](bool didStart) {
			started = didStart;
			be_app->PostMessage(B_QUIT_REQUESTED);
		});
	window->SetFullScreen(setup.fullScreen);
	if (line.showFrameRate)
		window->ShowFrameRate();
	BMessenger messenger(window);
	SignalWatcher signals([messenger] { messenger.SendMessage(SaverWindow::kEndRun); });
	window->Show();
	application.Run();
	if (!started)
		throw std::runtime_error("the saver of module " + module.Path() + " could not start");
	return 0;
}

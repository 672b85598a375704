#include "RunCommand.h"

#include "CommandLine.h"
#include "HostDisplay.h"
#include "ModuleLoader.h"
#include "MonitorSavers.h"
#include "PixelScale.h"
#include "SaverWindow.h"
#include "SignalWatcher.h"
#include "settings/SettingKeys.h"
#include "settings/Settings.h"

#include <app/Application.h>
#include <app/Messenger.h>
#include <interface/Screen.h>
#include <screensaver/ScreenSaver.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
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
	bool perMonitor = false;  // one full-screen saver on each monitor
	bool preview = false;
	bool forNoDisplay = false;  // in the terminal because there is no display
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
	Setup setup;
	if (mode == Mode::Automatic && !HasDisplay()) {
		mode = Mode::Terminal;
		setup.forNoDisplay = true;
	}
	switch (mode) {
	case Mode::Automatic:
		setup.perMonitor = true;
		setup.endOn = SaverWindow::EndOn::FullScreen();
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
	// Without a daemon the root window holds every monitor, one saver each.
	case Mode::Root:
		setup.display.rootWindow = true;
		setup.perMonitor = true;
		break;
	// A daemon gives one window per monitor: its window is the whole screen of such a run, and
	// the run follows its size.
	case Mode::WindowId:
		setup.display.foreignWindow = windowId;
		setup.fullScreen = true;
		break;
	}
	return setup;
}

// The monitor --monitor names, or a usage error that says which there are.
Monitor PickMonitor(uint32 index)
{
	std::vector<Monitor> monitors = BScreen().Monitors();
	if (index < monitors.size())
		return monitors[index];
	throw UsageError("there is no monitor " + std::to_string(index) + ": "
		+ (monitors.size() == 1 ? std::string("the only one is 0")
								: "they are 0 to " + std::to_string(monitors.size() - 1))
		+ " (bevelk --list-monitors lists them)");
}

std::string DensityText(const Monitor& monitor)
{
	const std::string dpi = std::to_string(std::lround(monitor.dpi)) + " dpi";
	switch (monitor.density) {
	case Monitor::Density::size:
		return dpi + " (its size)";
	case Monitor::Density::xftDpi:
		return dpi + " (Xft.dpi)";
	case Monitor::Density::gdkScale:
		return dpi + " (GDK_SCALE)";
	case Monitor::Density::screen:
		return dpi + " (the screen's size)";
	case Monitor::Density::unknown:
		break;
	}
	return "unknown";
}

}  // namespace

int RunListMonitorsCommand(const CommandLine& line)
{
	OpenHostDisplay(Resolve(line).display);
	std::vector<std::vector<std::string>> rows = {
		{"#", "NAME", "GEOMETRY", "DENSITY", "AUTO SCALE"}};
	std::vector<Monitor> monitors = BScreen().Monitors();
	for (size_t i = 0; i < monitors.size(); i++) {
		const Monitor& monitor = monitors[i];
		rows.push_back({std::to_string(i), monitor.name,
			std::to_string(monitor.width) + "x" + std::to_string(monitor.height) + "+"
				+ std::to_string(monitor.left) + "+" + std::to_string(monitor.top),
			DensityText(monitor), std::to_string(ScaleFor(monitor, 0))});
	}
	std::vector<size_t> widths(rows[0].size(), 0);
	for (const auto& row : rows)
		for (size_t column = 0; column < row.size(); column++)
			widths[column] = std::max(widths[column], row[column].size());
	for (const auto& row : rows) {
		std::string text;
		for (size_t column = 0; column < row.size(); column++)
			text += column + 1 < row.size()
				? row[column] + std::string(widths[column] + 2 - row[column].size(), ' ')
				: row[column];
		std::puts(text.c_str());
	}
	return 0;
}

int RunSaverCommand(const CommandLine& line)
{
	Setup setup = Resolve(line);
	// Savers made at any time of the run, for a monitor that comes too, get the settings given.
	ModuleLoader module(line.module, SettingsMessage(line.settingsGiven, line.settings));
	// Keys are read from standard input; without a terminal there only Ctrl-C ends the run.
	if (setup.display.kind == DisplayOptions::Kind::terminal && isatty(STDOUT_FILENO)
		&& !isatty(STDIN_FILENO))
		fputs("bevelk: standard input is not a terminal, so no key can end the run: press Ctrl-C "
			  "to end it\n",
			stderr);
	// Said before the terminal is taken, so that it is there on the screen the shell gets back.
	if (setup.forNoDisplay && isatty(STDOUT_FILENO))
		fprintf(stderr, "bevelk: %s: running in the terminal\n", kNoDisplay);
	OpenHostDisplay(setup.display, setup.forNoDisplay);
	std::optional<Monitor> only;
	if (line.monitor)
		only = PickMonitor(*line.monitor);
	BApplication application("application/x-vnd.BeVELK");
	// Each saver object seeds the generator from the clock as it is made.
	auto makeSaver = [&module, seed = line.seed] {
		std::unique_ptr<BScreenSaver> saver = module.Instantiate();
		if (seed)
			srandom(*seed);
		return saver;
	};
	std::atomic<bool> started = false;
	auto ended = [&started](bool didStart) {
		started = didStart;
		be_app->PostMessage(B_QUIT_REQUESTED);
	};

	BMessenger run;
	if (setup.perMonitor) {
		MonitorSavers::Options options;
		options.endOn = setup.endOn;
		if (only)
			options.only = only->name;
		options.scale = line.scale ? *line.scale : ReadSettings().scale;
		options.showFrameRate = line.showFrameRate;
		auto* savers = new MonitorSavers(makeSaver, options, ended);
		run = BMessenger(savers);
		savers->Start();
	} else {
		auto* window = new SaverWindow(setup.frame, makeSaver(), setup.preview, setup.endOn, ended);
		window->SetFullScreen(setup.fullScreen);
		if (line.showFrameRate)
			window->ShowFrameRate();
		run = BMessenger(window);
		window->Show();
	}
	SignalWatcher signals([run] { run.SendMessage(SaverWindow::kEndRun); },
		[run] { run.SendMessage(SaverWindow::kRestartRun); });
	RunHostApplication(application);
	if (!started)
		throw std::runtime_error("the saver of module " + module.Path() + " could not start");
	return 0;
}

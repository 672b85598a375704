#include "CommandLine.h"
#include "ConfigCommand.h"
#include "RenderCommand.h"
#include "RunCommand.h"
#include "SettingsCommand.h"
#include "SignalWatcher.h"

#include <storage/StorageNotice.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

void PrintNotice(const char* message)
{
	fprintf(stderr, "bevelk: %s\n", message);
}

// Run by the loader once the libraries are mapped, before any of their constructors (which may
// start threads) and long before main: from then on SIGINT and SIGTERM wait for the watcher and
// end a run in order, however early they come.
void BlockSignalsEarly(int, char**, char**)
{
	SignalWatcher::BlockSignals();
}
[[gnu::section(".preinit_array"), gnu::used]] constexpr auto kBlockSignalsEarly =
	&BlockSignalsEarly;

}  // namespace

int main(int argc, char** argv)
{
	set_storage_notice_handler(PrintNotice);
	std::string error;
	auto line = CommandLine::Parse(argc, argv, &error);
	if (!line) {
		fprintf(stderr, "bevelk: %s\nTry 'bevelk --help' for more information.\n", error.c_str());
		return 2;
	}
	// As X programs take it: this display, and X, whatever else the environment offers.
	if (!line->display.empty()) {
		setenv("DISPLAY", line->display.c_str(), 1);
		unsetenv("WAYLAND_DISPLAY");
	}
	try {
		switch (line->command) {
		case CommandLine::Command::Help:
			fputs(CommandLine::HelpText().c_str(), stdout);
			return 0;
		case CommandLine::Command::Version:
			printf("bevelk %s\n", BEVELK_VERSION);
			return 0;
		case CommandLine::Command::Config:
			return RunConfigCommand(argc - line->configIndex, argv + line->configIndex);
		case CommandLine::Command::Render:
			return RunRenderCommand(*line);
		case CommandLine::Command::Settings:
			return RunSettingsCommand(*line);
		case CommandLine::Command::Run:
			return RunSaverCommand(*line);
		case CommandLine::Command::ListMonitors:
			return RunListMonitorsCommand(*line);
		}
	} catch (const UsageError& error) {
		fprintf(stderr, "bevelk: %s\n", error.what());
		return 2;
	} catch (const std::exception& exception) {
		fprintf(stderr, "bevelk: %s\n", exception.what());
	}
	return 1;
}

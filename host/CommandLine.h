#pragma once

#include "settings/SettingKeys.h"

#include <support/SupportDefs.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A request that shows itself wrong only once the command looks around (a monitor that is not
// there): the command ends with status 2, as for a usage error.
struct UsageError : std::runtime_error {
	using std::runtime_error::runtime_error;
};

// What the user asked for on the command line, checked: every value here is in range.
struct CommandLine {
	enum class Command { Run, ListMonitors, Render, Settings, Config, Help, Version };
	// Automatic: full screen with a display, else the terminal when there is one.
	enum class Mode { Automatic, Window, Preview, Terminal, Root, WindowId };

	// Returns nothing and sets `error` on a usage error (the caller exits with status 2).
	static std::optional<CommandLine> Parse(int argc, char** argv, std::string* error);
	static std::string HelpText();
	// Decimal or 0x hex, non-zero, 32 bits: the forms daemons pass a window id in.
	static std::optional<uint32> ParseWindowId(const char* text);

	Command command = Command::Run;
	Mode mode = Mode::Automatic;
	int32 width = 800;  // the window of --window, or the picture of render
	int32 height = 600;
	uint32 windowId = 0;
	std::optional<uint32> seed;
	std::optional<uint32> monitor;  // run on this one only
	std::optional<uint32> scale;    // 1 to kMaxScale, or 0 for auto; none: the stored setting
	std::string module;             // empty: the installed module, or the one beside the executable
	std::string display;            // the X display to use; empty: the environment's
	bool showFrameRate = false;
	int32 frames = 0;
	int32 every = 0;  // 0: only the last frame
	std::string output;
	int configIndex = 0;  // for Config: argv index of the word "config"
	// Settings for this run only: the keys given, in the order given, and their values.
	std::vector<const SettingKey*> settingsGiven;
	Settings settings;
};

#include "CommandLine.h"

#include "settings/Settings.h"

#include <charconv>
#include <string_view>

namespace {

// A canvas at the largest size still fits comfortably in memory (256 MiB).
constexpr int32 kMaxSide = 16384;
constexpr int64 kMaxPixels = int64(1) << 26;

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number min, Number max, int base = 10)
{
	Number value = 0;
	auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value, base);
	if (text.empty() || problem != std::errc() || end != text.data() + text.size() || value < min
		|| value > max)
		return std::nullopt;
	return value;
}

std::optional<std::pair<int32, int32>> ParseSize(std::string_view text)
{
	size_t x = text.find('x');
	if (x == std::string_view::npos)
		return std::nullopt;
	auto width = ParseNumber<int32>(text.substr(0, x), 1, kMaxSide);
	auto height = ParseNumber<int32>(text.substr(x + 1), 1, kMaxSide);
	if (!width || !height || int64(*width) * *height > kMaxPixels)
		return std::nullopt;
	return std::make_pair(*width, *height);
}

const char* ModeFlag(CommandLine::Mode mode)
{
	switch (mode) {
	case CommandLine::Mode::Window:
		return "--window";
	case CommandLine::Mode::Preview:
		return "--preview";
	case CommandLine::Mode::Terminal:
		return "--terminal";
	case CommandLine::Mode::Root:
		return "-root";
	case CommandLine::Mode::WindowId:
		return "-window-id";
	case CommandLine::Mode::Automatic:
		break;
	}
	return "";
}

class Parser {
public:
	Parser(int argc, char** argv, std::string* error) : argc(argc), argv(argv), error(error) {}

	std::optional<CommandLine> Parse()
	{
		if (!ParseCommand())
			return std::nullopt;
		if (line.command == CommandLine::Command::Config
			|| line.command == CommandLine::Command::Help)
			return line;
		for (; index < argc; index++) {
			if (!ParseOption())
				return std::nullopt;
			if (line.command == CommandLine::Command::Help
				|| line.command == CommandLine::Command::Version)
				return line;
		}
		if (line.command == CommandLine::Command::Render && !CheckRender())
			return std::nullopt;
		if (line.monitor && line.mode != CommandLine::Mode::Automatic
			&& line.mode != CommandLine::Mode::Root) {
			Fail(std::string("--monitor picks the monitor of a full-screen run or of -root; it "
							 "does not go with ")
				+ ModeFlag(line.mode));
			return std::nullopt;
		}
		return line;
	}

private:
	bool ParseCommand()
	{
		if (argc < 2 || argv[1][0] == '-')
			return true;
		std::string_view word = argv[1];
		index = 2;
		if (word == "render") {
			line.command = CommandLine::Command::Render;
			line.width = 0;
			line.height = 0;
		} else if (word == "settings")
			line.command = CommandLine::Command::Settings;
		else if (word == "config") {
			line.command = CommandLine::Command::Config;
			line.configIndex = 1;
		} else if (word == "help")
			line.command = CommandLine::Command::Help;
		else
			return Fail("unknown command '" + std::string(word) + "'");
		return true;
	}

	bool ParseOption()
	{
		std::string_view arg = argv[index];
		name = arg;
		inlineValue.reset();
		if (arg.starts_with("--")) {
			size_t equals = arg.find('=');
			if (equals != std::string_view::npos) {
				name = arg.substr(0, equals);
				inlineValue = arg.substr(equals + 1);
			}
		}
		if (name == "--help" || name == "-h") {
			line.command = CommandLine::Command::Help;
			return true;
		}
		if (name == "--version") {
			line.command = CommandLine::Command::Version;
			return true;
		}
		if (name == "--module") {
			auto value = Value();
			if (value && value->empty())
				return Fail("--module needs a path");
			if (value)
				line.module = *value;
			return value.has_value();
		}
		switch (line.command) {
		case CommandLine::Command::Run:
			if (ParseRunOption())
				return error->empty();
			break;
		case CommandLine::Command::Render:
			if (ParseRenderOption())
				return error->empty();
			break;
		default:
			break;
		}
		if (!arg.starts_with("-"))
			return Fail("unexpected argument '" + std::string(arg) + "'");
		return Fail("unknown option '" + std::string(name) + "'");
	}

	// These return whether they knew the option; a bad value sets `error`.
	bool ParseRunOption()
	{
		if (name == "--seed")
			return ParseSeed(), true;
		if (name == "--scale")
			return ParseScale(), true;
		if (name == "--list-monitors") {
			if (NoValue())
				line.command = CommandLine::Command::ListMonitors;
			return true;
		}
		if (name == "--monitor") {
			if (auto value = Value()) {
				auto monitor = ParseNumber<uint32>(*value, 0, UINT32_MAX);
				if (!monitor)
					Fail("--monitor needs a monitor's number (bevelk --list-monitors lists them), "
						 "not '"
						+ std::string(*value) + "'");
				else
					line.monitor = *monitor;
			}
			return true;
		}
		if (name == "--window") {
			if (SetMode(CommandLine::Mode::Window) && inlineValue)
				SetSize(*inlineValue);
			return true;
		}
		if (name == "-window-id") {
			auto value = Value();
			if (value && SetMode(CommandLine::Mode::WindowId)) {
				auto id = CommandLine::ParseWindowId(std::string(*value).c_str());
				if (!id)
					Fail("bad window id '" + std::string(*value)
						+ "': give a non-zero number, decimal or 0x hex");
				else
					line.windowId = *id;
			}
			return true;
		}
		for (auto mode :
			{CommandLine::Mode::Preview, CommandLine::Mode::Terminal, CommandLine::Mode::Root}) {
			if (name == ModeFlag(mode)) {
				if (NoValue())
					SetMode(mode);
				return true;
			}
		}
		return false;
	}

	bool ParseRenderOption()
	{
		if (name == "--seed")
			return ParseSeed(), true;
		if (name == "--scale")
			return ParseScale(), true;
		if (name == "--size") {
			if (auto value = Value())
				SetSize(*value);
			return true;
		}
		if (name == "--frames" || name == "--every") {
			if (auto value = Value()) {
				auto count = ParseNumber<int32>(*value, 1, INT32_MAX);
				if (!count)
					Fail(std::string(name) + " needs a whole number from 1 to 2147483647, not '"
						+ std::string(*value) + "'");
				else
					(name == "--frames" ? line.frames : line.every) = *count;
			}
			return true;
		}
		if (name == "-o" || name == "--output") {
			auto value = Value();
			if (value && value->empty())
				Fail(std::string(name) + " needs a path");
			else if (value)
				line.output = *value;
			return true;
		}
		return false;
	}

	bool CheckRender()
	{
		if (line.width == 0)
			return Fail("render needs --size WxH");
		if (line.frames == 0)
			return Fail("render needs --frames N");
		if (line.output.empty())
			return Fail("render needs -o PATH, the PNG file to write");
		if (line.every > line.frames)
			return Fail("--every " + std::to_string(line.every) + " is more than --frames "
				+ std::to_string(line.frames) + ": no frame would be written");
		return true;
	}

	void ParseSeed()
	{
		if (auto value = Value()) {
			auto seed = ParseNumber<uint32>(*value, 0, UINT32_MAX);
			if (!seed)
				Fail("--seed needs a whole number from 0 to 4294967295, not '" + std::string(*value)
					+ "'");
			else
				line.seed = *seed;
		}
	}

	void ParseScale()
	{
		if (auto value = Value()) {
			auto scale = *value == "auto" ? 0u : ParseNumber<uint32>(*value, 1, kMaxScale);
			if (!scale)
				Fail("--scale needs a whole number from 1 to " + std::to_string(kMaxScale)
					+ ", or auto, not '" + std::string(*value) + "'");
			else
				line.scale = *scale;
		}
	}

	bool SetMode(CommandLine::Mode mode)
	{
		if (line.mode != CommandLine::Mode::Automatic && line.mode != mode)
			return Fail(std::string(ModeFlag(line.mode)) + " and " + ModeFlag(mode)
				+ " cannot be used together");
		line.mode = mode;
		return true;
	}

	std::optional<std::string_view> Value()
	{
		if (inlineValue)
			return inlineValue;
		if (index + 1 < argc)
			return std::string_view(argv[++index]);
		Fail(std::string(name) + " needs a value");
		return std::nullopt;
	}

	bool NoValue() { return !inlineValue || Fail(std::string(name) + " takes no value"); }

	void SetSize(std::string_view text)
	{
		if (auto size = ParseSize(text)) {
			line.width = size->first;
			line.height = size->second;
		} else {
			Fail("bad size '" + std::string(text) + "': give WIDTHxHEIGHT, each from 1 to "
				+ std::to_string(kMaxSide) + ", at most " + std::to_string(kMaxPixels) + " pixels");
		}
	}

	bool Fail(const std::string& message)
	{
		*error = message;
		return false;
	}

	int argc;
	char** argv;
	std::string* error;
	int index = 1;
	CommandLine line;
	std::string_view name;
	std::optional<std::string_view> inlineValue;
};

}  // namespace

std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, std::string* error)
{
	error->clear();
	return Parser(argc, argv, error).Parse();
}

std::optional<uint32> CommandLine::ParseWindowId(const char* text)
{
	std::string_view view = text;
	std::optional<uint32> id;
	if (view.starts_with("0x") || view.starts_with("0X"))
		id = ParseNumber<uint32>(view.substr(2), 1, UINT32_MAX, 16);
	else
		id = ParseNumber<uint32>(view, 1, UINT32_MAX);
	return id;
}

const char* CommandLine::HelpText()
{
	return R"(Usage: bevelk [MODE] [--monitor N] [--seed N] [--module PATH]
       bevelk --list-monitors [-root]
       bevelk render --size WxH --frames N [--every K] [--scale N] [--seed N] -o PATH
       bevelk settings [--module PATH]
       bevelk config [ARGUMENTS]
       bevelk --help | --version

BeVELK is a fireworks screen saver. With no mode it runs full screen, a saver on each monitor,
when there is a display (any key, a click or moving the mouse ends it), and in the terminal when
there is none.

Modes:
  --window[=WxH]     run in a window, 800x600 unless given; Esc, q or closing it ends the run
  --preview          run as the preferences window's small preview (four fireworks, 320x240)
  --terminal         run in this terminal, two pixels per character cell; any key ends it
  -root              draw into the screen-saver daemon's window (XSCREENSAVER_WINDOW), else the
                     root window
  -window-id ID      draw into the window ID (decimal or 0x hex) a screen-saver daemon gives
  When XSCREENSAVER_WINDOW is set and no mode is given, bevelk draws into that window.
  Ctrl-C (SIGINT) or SIGTERM ends every mode cleanly.

Commands:
  render             draw frames without a display and write them as PNG files
    --size WxH       the picture size in pixels (1x1 up to 16384 on a side)
    --frames N       how many frames to run; frame N-1 is written to PATH
    --every K        instead, write every K-th frame, numbered: out.png gives out-0009.png, ...
    --scale N        run the fireworks on a view N times smaller (1 to 8, auto: 1) and draw each
                     of its pixels as an NxN block of the picture
    -o, --output PATH  the PNG file to write
  settings           open the preferences window: the settings panel, a live preview and a
                     Test button that runs the saver full screen with the stored settings
  config             list the stored settings, or set one (bevelk config --help says how)
  help               show this text

Options:
  --monitor N        run on monitor N only, full screen or in the root window
  --list-monitors    list the monitors, as the X server reports them, with their numbers, places,
                     densities and the scale auto picks on each
  --seed N           start the random generator at N (0 to 4294967295), so runs repeat;
                     render with the same seed and size writes identical files
  --module PATH      load the screen-saver module PATH instead of the bevelk.so installed
                     beside bevelk
  -h, --help         show this text
  --version          show the version

Settings are kept in the file "BeVELK" in $XDG_CONFIG_HOME, or in ~/.config when that is not
set. The settings window and bevelk config change it; every new run reads it.

Examples:
  bevelk --window=1024x768
  bevelk render --size 960x540 --frames 200 --seed 7 -o fireworks.png
  bevelk render --size 320x240 --frames 100 --every 10 -o out/frame.png
  bevelk --terminal --seed 42

Exit status: 0 on success, 1 when the saver could not run, 2 for a usage error.
)";
}

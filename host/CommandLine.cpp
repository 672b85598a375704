/*
 * Turns the words of a command line into a CommandLine value, or into one error message when they
 * do not fit. A single table drives it: the entries that suit the command become getopt's list,
 * the entry that matched names the Parser member to call, and the help text is printed from the
 * same entries. Those members write into one shared result and report trouble only through the
 * error string, which the option loop tests after each call. The command word has to be read
 * first, since it decides which options exist, and the checks that need the whole line come last.
 */
#include "CommandLine.h"

#include "SettingText.h"
#include "settings/Settings.h"

#include <algorithm>
#include <charconv>
#include <getopt.h>
#include <string_view>

namespace {

using Command = CommandLine::Command;
using Mode = CommandLine::Mode;

// A canvas at the largest size still fits comfortably in memory (256 MiB).
constexpr int32 kMaxSide = 16384;
// 2^26 pixels at four bytes each. 16384x4096 just fits, while 16384x16384 passes the limit on each
// side and is refused by this one.
constexpr int64 kMaxPixels = int64(1) << 26;

// The whole text has to be the number: from_chars stops at the first character it cannot use, so
// "12x" yields 12 but leaves `end` short of the text's end and is refused. Overflow shows up in
// `problem`. Leading spaces and a plus sign are refused too, and so is a minus sign for an
// unsigned type. Both limits are inclusive.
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

// Splits at the first 'x', so "8x6x4" leaves "6x4" as the height, which is no number. A missing
// side is an empty text and fails the same way.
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

// The spelling used in error messages. Callers ask only about a mode that was chosen, so the empty
// string for Automatic does not reach a message.
const char* ModeFlag(Mode mode)
{
	switch (mode) {
	case Mode::Window:
		return "--window";
	case Mode::Preview:
		return "--preview";
	case Mode::Terminal:
		return "--terminal";
	case Mode::Root:
		return "-root";
	case Mode::WindowId:
		return "-window-id";
	case Mode::Automatic:
		break;
	}
	return "";
}

// The commands that take an option.
enum : uint32 { kRun = 1, kRender = 2, kSettings = 4 };

// Where --help lists an option.
enum class Section { modes, render, options, settings };

// Declared ahead because the two types need each other: an Option holds a pointer to a Parser
// member, and those members take an Option.
class Parser;

// One entry per option. getopt_long_only takes each name after one dash or two, with its value
// after '=' or as the next word, so `-root`, `--root` and `--window-id=0x2a` all work as daemons
// and X programs pass them.
struct Option {
	const char* name;
	int argument;  // no_argument, required_argument or optional_argument
	// A mask of the commands above. getopt hears only of the entries whose bit is set, so --size
	// without render is reported as an unknown option.
	uint32 commands;
	// Receives getopt's optarg, which is null for an option without a value and for an optional
	// value left out.
	void (Parser::*apply)(const Option& option, const char* value);
	Section section;
	const char* usage;  // as --help shows it; nullptr when the line of another entry covers it
	const char* help;   // a '\n' starts another line
	Mode mode = Mode::Automatic;      // what a mode option selects
	const char* key = nullptr;        // the key a setting option sets
	const char* flagValue = nullptr;  // the value a setting option without a value stands for
};

// The state of one parse. The option members share one signature so that the table can point to
// them, and they return nothing: calling Fail is how they stop the loop.
class Parser {
public:
	Parser(int argc, char** argv, std::string* error) : argc(argc), argv(argv), error(error) {}

	std::optional<CommandLine> Parse();

	void Help(const Option&, const char*) { line.command = Command::Help; }
	void Version(const Option&, const char*) { line.command = Command::Version; }
	void ShowFrameRate(const Option&, const char*) { line.showFrameRate = true; }
	void ListMonitors(const Option&, const char*) { line.command = Command::ListMonitors; }

	// Only the form of the number is checked here, not whether such a monitor exists.
	void Monitor(const Option&, const char* value)
	{
		if (auto monitor = ParseNumber<uint32>(value, 0, UINT32_MAX))
			line.monitor = *monitor;
		else
			Fail(typed + " needs a monitor's number (bevelk --list-monitors lists them), not '"
				+ value + "'");
	}

	void Scale(const Option&, const char* value)
	{
		// Both branches become an optional, so "auto" is a 0 that is present, and the test below
		// asks whether there is a value, not whether it differs from zero. A typed 0 lies below
		// the minimum and is refused.
		auto scale =
			std::string_view(value) == "auto" ? 0u : ParseNumber<uint32>(value, 1, kMaxScale);
		if (scale)
			line.scale = *scale;
		else
			Fail(typed + " needs a whole number from 1 to " + std::to_string(kMaxScale)
				+ ", or auto, not '" + value + "'");
	}
	void SelectMode(const Option& option, const char*) { SetMode(option.mode); }

	// getopt takes an optional value only when it is attached with '=': in `--window 800x600` the
	// size is a stray word and ends the parse as an unexpected argument. The mode is set first, so
	// that a clash of modes is not overwritten by a complaint about the size.
	void Window(const Option&, const char* value)
	{
		if (SetMode(Mode::Window) && value != nullptr)
			SetSize(value);
	}

	void WindowId(const Option&, const char* value)
	{
		// SetMode has already left its message, which a bad id must not replace.
		if (!SetMode(Mode::WindowId))
			return;
		if (auto id = CommandLine::ParseWindowId(value))
			line.windowId = *id;
		else
			Fail("bad window id '" + std::string(value)
				+ "': give a non-zero number, decimal or 0x hex");
	}

	void Module(const Option&, const char* value) { SetPath(value, &line.module); }
	void Output(const Option&, const char* value) { SetPath(value, &line.output); }
	void Size(const Option&, const char* value) { SetSize(value); }

	void Display(const Option&, const char* value)
	{
		if (*value == '\0')
			Fail(typed + " needs the name of an X display, such as :1");
		else
			line.display = value;
	}

	void Seed(const Option&, const char* value)
	{
		if (auto seed = ParseNumber<uint32>(value, 0, UINT32_MAX))
			line.seed = *seed;
		else
			Fail(typed + " needs a whole number from 0 to 4294967295, not '" + value + "'");
	}

	// Serves both --frames and --every. They are told apart by the table's name and not by what
	// was typed, so that an abbreviation such as --fr still lands in the right field.
	void Count(const Option& option, const char* value)
	{
		auto count = ParseNumber<int32>(value, 1, INT32_MAX);
		if (!count)
			Fail(typed + " needs a whole number from 1 to 2147483647, not '" + value + "'");
		else
			(std::string_view(option.name) == "frames" ? line.frames : line.every) = *count;
	}

	// The key of an entry must be one that FindSettingKey knows, as the result is used at once. An
	// entry with a flagValue gets no value from getopt, so the flagValue stands in for it.
	void Setting(const Option& option, const char* value)
	{
		const SettingKey* key = FindSettingKey(option.key);
		std::string text = option.flagValue != nullptr ? option.flagValue : value;
		if (!ParseSetting(*key, text, &line.settings)) {
			Fail("'" + text + "' is not a value for " + typed + ": expected " + ExpectedFor(*key));
			return;
		}
		// A setting given twice is listed once and keeps its later value: after `--gravity 1
		// --gravity 2` there is one entry.
		auto& given = line.settingsGiven;
		if (std::find(given.begin(), given.end(), key) == given.end())
			given.push_back(key);
	}

private:
	bool ParseCommand();
	bool ParseOptions();
	// A message for an option getopt did not take: unknown, ambiguous, or with a value it
	// does not take.
	std::string Refusal(const std::vector<option>& known) const;
	// What no single option can check: the options of render, and what goes together.
	bool Check();

	// False, with a message, when two modes clash; repeating a mode is fine. -root and -window-id
	// merge into WindowId in either order, and a further -root after that still fits.
	bool SetMode(Mode mode)
	{
		// A daemon's settings app previews a saver by adding -window-id to its -root line.
		if ((line.mode == Mode::Root && mode == Mode::WindowId)
			|| (line.mode == Mode::WindowId && mode == Mode::Root)) {
			line.mode = Mode::WindowId;
			return true;
		}
		if (line.mode != Mode::Automatic && line.mode != mode)
			return Fail(std::string(ModeFlag(line.mode)) + " and " + ModeFlag(mode)
				+ " cannot be used together");
		line.mode = mode;
		return true;
	}

	void SetPath(const char* value, std::string* path)
	{
		if (*value == '\0')
			Fail(typed + " needs a path");
		else
			*path = value;
	}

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

	// Returns false so that a bool function can end with `return Fail(...)`. The void members call
	// it for the message alone. A second call replaces the first message, so callers stop after
	// one.
	bool Fail(const std::string& message)
	{
		*error = message;
		return false;
	}

	int argc;
	char** argv;
	std::string* error;
	int first = 1;  // the first word after the command
	CommandLine line;
	std::string_view word;  // the word being handled
	std::string typed;      // the option in it, as typed, without its value
};

// Uses the option's name as the settings key as well, so it suits only names that are spelled the
// same in both. The colour options, with a dash in the name and an underscore in the key, are
// written out in the table instead.
constexpr Option Setting(const char* name, const char* usage, const char* help)
{
	return {name, required_argument, kRun | kRender, &Parser::Setting, Section::settings, usage,
		help, Mode::Automatic, name};
}

// A kind's flag, and its "no-" twin that the same line of --help covers.
constexpr Option Kind(const char* name, const char* usage, const char* help)
{
	return {name, no_argument, kRun | kRender, &Parser::Setting, Section::settings, usage, help,
		Mode::Automatic, name, "true"};
}

// Shares its key with the positive flag, so the two write to one setting and the later one wins:
// `--no-swirlie --swirlie` ends as true.
constexpr Option NoKind(const char* name, const char* key)
{
	return {name, no_argument, kRun | kRender, &Parser::Setting, Section::settings, nullptr, "",
		Mode::Automatic, key, "false"};
}

// The order here is the order of --help within each section, and an entry's index is its getopt
// code, computed afresh for each parse, so entries may be moved freely. The names "help" and
// "output" must stay, since the short options look them up. getopt also accepts any unambiguous
// beginning of a name, so a new entry can make an abbreviation that worked before ambiguous.
constexpr Option kOptions[] = {
	{"window", optional_argument, kRun, &Parser::Window, Section::modes, "--window[=WxH]",
		"run in a window, 800x600 unless given; Esc, q (or Q) or closing it ends\nthe run"},
	{"preview", no_argument, kRun, &Parser::SelectMode, Section::modes, "--preview",
		"run as the preferences window's small preview (four fireworks, 320x240),\n"
		"on its own fixed settings",
		Mode::Preview},
	{"terminal", no_argument, kRun, &Parser::SelectMode, Section::modes, "--terminal",
		"run in this terminal, two pixels per character cell; any key ends it", Mode::Terminal},
	{"root", no_argument, kRun, &Parser::SelectMode, Section::modes, "-root",
		"draw into the screen-saver daemon's window (XSCREENSAVER_WINDOW), else the\n"
		"root window",
		Mode::Root},
	{"window-id", required_argument, kRun, &Parser::WindowId, Section::modes, "-window-id ID",
		"draw into the window ID (decimal or 0x hex) a screen-saver daemon gives,\n"
		"also after -root; the run ends when the daemon closes or hides that window"},

	{"size", required_argument, kRender, &Parser::Size, Section::render, "--size WxH",
		"the picture size in pixels (1x1 up to 16384 on a side)"},
	{"frames", required_argument, kRender, &Parser::Count, Section::render, "--frames N",
		"how many frames to run; frame N-1 is written to PATH"},
	{"every", required_argument, kRender, &Parser::Count, Section::render, "--every K",
		"instead, write every K-th frame, numbered: out.png gives out-0009.png, ..."},
	{"output", required_argument, kRender, &Parser::Output, Section::render, "-o, --output PATH",
		"the PNG file to write"},

	{"seed", required_argument, kRun | kRender, &Parser::Seed, Section::options, "--seed N",
		"start the random generator at N (0 to 4294967295), so runs repeat;\n"
		"render with the same seed, size and settings writes identical files"},
	{"fps", no_argument, kRun, &Parser::ShowFrameRate, Section::options, "--fps",
		"show the frames drawn per second in the top left corner"},
	{"monitor", required_argument, kRun, &Parser::Monitor, Section::options, "--monitor N",
		"run on monitor N only, full screen or in the root window"},
	{"list-monitors", no_argument, kRun, &Parser::ListMonitors, Section::options, "--list-monitors",
		"list the monitors, as the X server reports them, with their numbers,\n"
		"places, densities and the scale auto picks on each"},
	{"scale", required_argument, kRun | kRender | kSettings, &Parser::Scale, Section::options,
		"--scale N|auto",
		"the pixel scale, 1 to 8, or auto: round(dpi / 96) on each monitor and 1 for\n"
		"render, which runs on a view N times smaller and draws each of its pixels\n"
		"as an NxN block; settings draws its windows N times larger, text and lines\n"
		"at the finer resolution; it overrides the stored scale"},
	{"display", required_argument, kRun | kSettings, &Parser::Display, Section::options,
		"-display DPY", "the X display to use (such as :1), instead of $DISPLAY"},
	{"module", required_argument, kRun | kRender | kSettings, &Parser::Module, Section::options,
		"--module PATH", "load the screen-saver module PATH instead of bevelk's own bevelk.so"},
	{"help", no_argument, kRun | kRender | kSettings, &Parser::Help, Section::options, "-h, --help",
		"show this text"},
	{"version", no_argument, kRun | kRender | kSettings, &Parser::Version, Section::options,
		"--version", "show the version"},

	Setting("numfireworks", "--numfireworks N",
		"fireworks in the air at once (the panel offers 1 to 30; default 8)"),
	Setting("gravity", "--gravity G", "how fast they fall: 0.5 low, 1 normal, 2 high (default 1)"),
	Setting("updatespeed", "--updatespeed US",
		"microseconds from one update and frame to the next (the panel offers\n"
		"1000 to 100000; default 50000)"),
	Setting("clearscreen", "--clearscreen N",
		"frames between two clears of the screen; 0 clears every frame (default)"),
	Kind("standard", "--standard, --no-standard",
		"launch Standard fireworks, or not; all four kinds are launched by default"),
	NoKind("no-standard", "standard"),
	Kind("swirlie", "--swirlie, --no-swirlie", "launch Swirlie fireworks, or not"),
	NoKind("no-swirlie", "swirlie"),
	Kind("multi", "--multi, --no-multi", "launch Two Stage fireworks, or not"),
	NoKind("no-multi", "multi"),
	Kind("massive", "--massive, --no-massive", "launch Starburst fireworks, or not"),
	NoKind("no-massive", "massive"),
	{"color-one", required_argument, kRun | kRender, &Parser::Setting, Section::settings,
		"--color-one R,G,B",
		"the colour of slot one, each part 0 to 255; 0,0,0 is a random colour\n(the default)",
		Mode::Automatic, "color_one"},
	{"color-two", required_argument, kRun | kRender, &Parser::Setting, Section::settings,
		"--color-two R,G,B", "the colour of slot two, likewise", Mode::Automatic, "color_two"},
	{"color-three", required_argument, kRun | kRender, &Parser::Setting, Section::settings,
		"--color-three R,G,B", "the colour of slot three, likewise", Mode::Automatic,
		"color_three"},
	{"color-mode", required_argument, kRun | kRender, &Parser::Setting, Section::settings,
		"--color-mode N", "0 multi colour (default), 1 group colour, 2 single colour, 3 mixed",
		Mode::Automatic, "color_mode"},
};

// getopt_long_only reports a long option by this code plus its index in kOptions.
constexpr int kFirstCode = 256;

// For names known to be in the table only: a miss would dereference the end.
const Option& Named(std::string_view name)
{
	return *std::find_if(std::begin(kOptions), std::end(kOptions),
		[name](const Option& option) { return name == option.name; });
}

// Only a first word without a dash is a command; with no words, or an option first, the default
// command stands. An empty first word counts as an unknown command.
bool Parser::ParseCommand()
{
	if (argc < 2 || argv[1][0] == '-')
		return true;
	std::string_view word = argv[1];
	first = 2;
	if (word == "render") {
		line.command = Command::Render;
		// Zero stands for "no size given": SetSize never stores it, as both sides start at 1, so
		// Check can tell that --size is missing.
		line.width = 0;
		line.height = 0;
	} else if (word == "settings")
		line.command = Command::Settings;
	else if (word == "config") {
		// The index is that of the word "config" itself, not of the first word after it.
		line.command = Command::Config;
		line.configIndex = 1;
	} else if (word == "help")
		line.command = Command::Help;
	else
		return Fail("unknown command '" + std::string(word) + "'");
	return true;
}

std::optional<CommandLine> Parser::Parse()
{
	if (!ParseCommand())
		return std::nullopt;
	// The words after these two commands are not looked at here, so `bevelk help` succeeds
	// whatever follows it.
	if (line.command == Command::Config || line.command == Command::Help)
		return line;
	if (!ParseOptions() || !Check())
		return std::nullopt;
	return line;
}

bool Parser::ParseOptions()
{
	const uint32 command = line.command == Command::Render ? kRender
		: line.command == Command::Settings                ? kSettings
														   : kRun;
	std::vector<option> known;
	for (const Option& option : kOptions) {
		// The null flag makes getopt return the code itself. --window, at index 0, gets 256 and
		// --preview 257, clear of the character codes that getopt returns for short options, ':'
		// and '?'.
		if (option.commands & command)
			known.push_back(
				{option.name, option.argument, nullptr, kFirstCode + int(&option - kOptions)});
	}
	// getopt needs an all-zero entry to find the end of the list; Refusal skips it by its null
	// name.
	known.push_back({});
	// '+': stop at the first word that is no option; ':': report a missing value as such.
	const char* shortOptions = command == kRender ? "+:ho:" : "+:h";

	// The command's word stands in for the program's name, so getopt starts after it.
	const int count = argc - first + 1;
	// For `bevelk render --size 9x9`, argc is 4 and first is 2, so getopt sees three words
	// beginning with "render". Without a command first is 1 and it sees argv as it is.
	char** words = argv + first - 1;
	optind = 0;  // starts getopt afresh, as every parse must
	// Keeps getopt from printing messages of its own; Refusal words them instead.
	opterr = 0;
	for (;;) {
		// The word must be noted before the call, because getopt moves optind past the option and
		// its value. Before the first call optind is still the 0 set above, although reading
		// starts at word 1.
		const int next = optind == 0 ? 1 : optind;
		word = next < count ? words[next] : "";
		// `--size=9x9` is quoted in messages as `--size`.
		typed = std::string(word.substr(0, word.find('=')));
		const int code = getopt_long_only(count, words, shortOptions, known.data(), nullptr);
		if (code == -1)
			break;
		if (code == ':')
			return Fail(typed + " needs a value");
		if (code == '?')
			return Fail(Refusal(known));
		// Short options come back as their letter and are looked up by name; for the others,
		// taking off kFirstCode gives back the index in the table.
		const Option& option = code == 'h' ? Named("help")
			: code == 'o'                  ? Named("output")
										   : kOptions[code - kFirstCode];
		(this->*option.apply)(option, optarg);
		// The members called through the table return nothing, so the message is the only sign of
		// failure.
		if (!error->empty())
			return false;
		// Asked for help or the version: the rest of the line does not matter.
		if (line.command == Command::Help || line.command == Command::Version)
			return true;
	}
	// getopt stopped at a word that is no option: `--fps 5` ends here with '5', since --fps takes
	// no value.
	if (optind < count)
		return Fail("unexpected argument '" + std::string(words[optind]) + "'");
	return true;
}

std::string Parser::Refusal(const std::vector<option>& known) const
{
	// When a known option is given a value it does not take, as in `--fps=5`, getopt leaves that
	// option's code in optopt. An unknown or ambiguous long name leaves no such code.
	if (optopt >= kFirstCode)
		return typed + " takes no value";
	std::string_view name = typed;
	// In a word made of dashes find_first_not_of finds nothing and returns npos, which min cuts
	// down to the length, leaving the name empty. For `--=5` the message then shows the whole
	// word, not just `--`.
	name.remove_prefix(std::min(name.find_first_not_of('-'), name.size()));
	std::string candidates;
	int matches = 0;
	// Repeats getopt's search by prefix to name the candidates: in a run, `--no` lists the four
	// --no- flags joined by "or".
	for (const option& each : known) {
		if (each.name != nullptr && !name.empty()
			&& std::string_view(each.name).starts_with(name)) {
			candidates += std::string(matches++ == 0 ? "" : " or ") + "--" + each.name;
		}
	}
	if (matches > 1)
		return "option '" + typed + "' is ambiguous: it may be " + candidates;
	// A word of dashes and a value names no option: the whole word says more.
	return "unknown option '" + std::string(name.empty() ? word : typed) + "'";
}

// Runs after the last option because options may come in any order, so none of them can know what
// is still to follow.
bool Parser::Check()
{
	if (line.command == Command::Help || line.command == Command::Version)
		return true;
	if (line.mode == Mode::Preview && !line.settingsGiven.empty())
		return Fail(
			"--preview runs on fixed settings of its own: settings cannot be given with it");
	// Since -root together with -window-id has become WindowId by now, --monitor is refused for
	// that pair, though it goes with -root alone.
	if (line.monitor && line.mode != Mode::Automatic && line.mode != Mode::Root)
		return Fail(std::string("--monitor picks the monitor of a full-screen run or of -root; it "
								"does not go with ")
			+ ModeFlag(line.mode));
	if (line.command != Command::Render)
		return true;
	if (line.width == 0)
		return Fail("render needs --size WxH");
	if (line.frames == 0)
		return Fail("render needs --frames N");
	if (line.output.empty())
		return Fail("render needs -o PATH, the PNG file to write");
	// Equal numbers pass: `--every 10 --frames 10` still has its tenth frame to write, while
	// `--frames 9` would end before it.
	if (line.every > line.frames)
		return Fail("--every " + std::to_string(line.every) + " is more than --frames "
			+ std::to_string(line.frames) + ": no frame would be written");
	return true;
}

// The lines of --help for one section: the usage, and the help from the 21st column on.
std::string OptionLines(Section section, const std::string& indent)
{
	constexpr size_t kHelpColumn = 21;
	std::string text;
	for (const Option& option : kOptions) {
		if (option.section != section || option.usage == nullptr)
			continue;
		// "  --seed N" is 10 characters and gets 11 spaces. "    -o, --output PATH" is 21, so its
		// help moves to the next line. The test keeps at least two spaces between usage and help,
		// and keeps the unsigned subtraction below from wrapping.
		std::string line = indent + option.usage;
		// A usage too long for its column puts the help on the next line.
		line += line.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
											  : std::string(kHelpColumn - line.size(), ' ');
		// Each turn copies one line of the help and indents the next. The last piece has no '\n',
		// so substr takes all that is left, and the loop may end only after adding it.
		for (std::string_view help = option.help; !help.empty();) {
			size_t end = help.find('\n');
			line += help.substr(0, end);
			if (end == std::string_view::npos)
				break;
			line += "\n" + std::string(kHelpColumn, ' ');
			help.remove_prefix(end + 1);
		}
		text += line + "\n";
	}
	return text;
}

}  // namespace

// The string is cleared first because ParseOptions takes any text in it for a failure, even one
// left by an earlier parse. An empty result always comes with a message.
std::optional<CommandLine> CommandLine::Parse(int argc, char** argv, std::string* error)
{
	error->clear();
	return Parser(argc, argv, error).Parse();
}

// from_chars reads no "0x" in base 16, so the prefix is cut off here: "0x2a" gives 42, while "0x"
// alone leaves an empty text and fails. Hex digits without the prefix are refused, and so is 0 in
// either form. The text must not be null.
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

// The option lists come from the table, so a new entry shows up by itself. The usage lines at the
// top, the command descriptions and the examples are typed by hand and have to be changed along
// with it. Render's options are indented by four to sit under their command.
std::string CommandLine::HelpText()
{
	return R"(Usage: bevelk [MODE] [OPTION]... [SETTING]...
       bevelk --list-monitors [-root]
       bevelk render --size WxH --frames N [--every K] [--scale N] [--seed N] [SETTING]... -o PATH
       bevelk settings [--scale N|auto] [--module PATH] [-display DPY]
       bevelk config [ARGUMENTS]
       bevelk --help | --version

BeVELK is a fireworks screen saver. With no mode it runs full screen, a saver on each monitor,
when there is a display (any key, a click or moving the mouse ends it), and in the terminal when
there is none.

Modes:
)" + OptionLines(Section::modes, "  ")
		+ R"(  When XSCREENSAVER_WINDOW is set and no mode is given, bevelk draws into that window.
  Ctrl-C (SIGINT) or SIGTERM ends every mode cleanly.

Commands:
  render             draw frames without a display and write them as PNG files
)" + OptionLines(Section::render, "    ")
		+ R"(  settings           open the preferences window: the settings panel, a live preview and a
                     Test button that runs the saver full screen on every monitor with the
                     stored settings
  config             list the stored settings, or set one (bevelk config --help says how)
  help               show this text

Options:
)" + OptionLines(Section::options, "  ")
		+ R"(  Options take one dash or two: -root and --root, -window-id ID and --window-id=ID are
  the same.

Settings for one run and for render (they override the settings file, which stays as it is;
the names are the keys of bevelk config, with - for _):
)" + OptionLines(Section::settings, "  ")
		+ R"(
Settings are kept in the file "BeVELK" in $XDG_CONFIG_HOME, or in ~/.config when that is not
set. The settings window and bevelk config change it; every new run reads it.

Examples:
  bevelk --window=1024x768 --numfireworks 20 --fps
  bevelk render --size 960x540 --frames 200 --seed 7 -o fireworks.png
  bevelk render --size 320x240 --frames 100 --every 10 -o out/frame.png
  bevelk --terminal --seed 42 --no-massive

Exit status: 0 on success, 1 when the saver could not run, 2 for a usage error.
)";
}

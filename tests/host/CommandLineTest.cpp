/*
 * Runs word lists through CommandLine::Parse and checks the fields of the result or the message of
 * the refusal. A refusal is an empty optional with the reason in the error string, which the
 * accepting tests print when they fail. The larger tests are tables whose rows share the same
 * assertions, so a SCOPED_TRACE tells which row failed.
 */
#include <CommandLine.h>
#include <SettingText.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts the program's name in front, so the first word is argument 1. The words are taken by value
// because the parser gets writable char pointers; these point into this copy, which lives until
// the function returns.
std::optional<CommandLine> Parse(std::vector<std::string> words, std::string* error)
{
	std::vector<char*> argv = {const_cast<char*>("bevelk")};
	for (std::string& word : words)
		argv.push_back(word.data());
	return CommandLine::Parse(int(argv.size()), argv.data(), error);
}

using Command = CommandLine::Command;
using Mode = CommandLine::Mode;

// What one command line must yield. Rows spell out each field, so defaults show as 800 by 600,
// window id 0 and an empty seed. The seed is optional because 0 is a seed of its own.
struct Accepted {
	std::vector<std::string> words;
	Command command;
	Mode mode;
	int32 width;
	int32 height;
	uint32 windowId;
	std::optional<uint32> seed;
};

// One dash or two mean the same, and a value may follow an = or be the next word, except that a
// window's size comes only after the =. A root option and a window id may come together, and the
// window id wins in either order. A later --window without a size keeps the 1x1 given before. Help
// is answered before render's required options are asked for, so its size stays 0 by 0.
TEST(CommandLine, AcceptsEveryFormOfEveryOption)
{
	// Window ids are read as decimal or, after 0x or 0X, as hexadecimal: 0x2A is 2 * 16 + 10 = 42.
	// Some rows sit on a limit, such as 4294967295, the largest uint32.
	const Accepted cases[] = {
		{{}, Command::Run, Mode::Automatic, 800, 600, 0, {}},
		{{"--window"}, Command::Run, Mode::Window, 800, 600, 0, {}},
		{{"--window=640x480"}, Command::Run, Mode::Window, 640, 480, 0, {}},
		{{"--window=1x1", "--window"}, Command::Run, Mode::Window, 1, 1, 0, {}},
		{{"--preview", "--seed", "7"}, Command::Run, Mode::Preview, 800, 600, 0, 7u},
		{{"--seed=4294967295", "--terminal"}, Command::Run, Mode::Terminal, 800, 600, 0,
			4294967295u},
		{{"-root"}, Command::Run, Mode::Root, 800, 600, 0, {}},
		{{"-window-id", "0x2A"}, Command::Run, Mode::WindowId, 800, 600, 42, {}},
		{{"-window-id", "123"}, Command::Run, Mode::WindowId, 800, 600, 123, {}},
		// The daemons' forms, and bevelk's own options likewise with one dash or two.
		{{"--root"}, Command::Run, Mode::Root, 800, 600, 0, {}},
		{{"--window-id", "0x2a"}, Command::Run, Mode::WindowId, 800, 600, 42, {}},
		{{"--window-id=0X2A"}, Command::Run, Mode::WindowId, 800, 600, 42, {}},
		{{"-window-id=4294967295"}, Command::Run, Mode::WindowId, 800, 600, 4294967295u, {}},
		{{"-window=320x200", "-seed", "9"}, Command::Run, Mode::Window, 320, 200, 0, 9u},
		{{"-terminal", "-seed=1"}, Command::Run, Mode::Terminal, 800, 600, 0, 1u},
		{{"render", "-size", "2x2", "-frames=1", "-output", "a.png"}, Command::Render,
			Mode::Automatic, 2, 2, 0, {}},
		// How xscreensaver-settings runs a preview of a "bevelk --root" line.
		{{"--root", "--window-id", "0x5"}, Command::Run, Mode::WindowId, 800, 600, 5, {}},
		{{"-window-id", "6", "-root"}, Command::Run, Mode::WindowId, 800, 600, 6, {}},
		{{"-help"}, Command::Help, Mode::Automatic, 800, 600, 0, {}},
		{{"settings", "-version"}, Command::Version, Mode::Automatic, 800, 600, 0, {}},
		{{"render", "--size", "1x1", "--frames", "1", "-o", "a.png"}, Command::Render,
			Mode::Automatic, 1, 1, 0, {}},
		{{"render", "--size=16384x4096", "--frames=3", "--output=a.png", "--seed", "0"},
			Command::Render, Mode::Automatic, 16384, 4096, 0, 0u},
		{{"settings"}, Command::Settings, Mode::Automatic, 800, 600, 0, {}},
		{{"help"}, Command::Help, Mode::Automatic, 800, 600, 0, {}},
		{{"render", "--help"}, Command::Help, Mode::Automatic, 0, 0, 0, {}},
		{{"--version"}, Command::Version, Mode::Automatic, 800, 600, 0, {}},
	};
	for (const Accepted& c : cases) {
		std::string words;
		for (const std::string& word : c.words)
			words += word + " ";
		SCOPED_TRACE(words);
		std::string error;
		auto line = Parse(c.words, &error);
		// Ends the whole test at the first refused row, because the checks below read through the
		// optional.
		ASSERT_TRUE(line) << error;
		EXPECT_EQ(line->command, c.command);
		EXPECT_EQ(line->mode, c.mode);
		EXPECT_EQ(line->width, c.width);
		EXPECT_EQ(line->height, c.height);
		EXPECT_EQ(line->windowId, c.windowId);
		EXPECT_EQ(line->seed, c.seed);
	}
}

TEST(CommandLine, RenderKeepsItsCountsAndPaths)
{
	std::string error;
	// --every may be at most --frames, so 10 with 100 passes. Both paths must come back exactly as
	// typed.
	auto line = Parse({"render", "--size", "320x240", "--frames", "100", "--every", "10",
						  "--module", "lib/other.so", "-o", "out/frame.png"},
		&error);
	ASSERT_TRUE(line) << error;
	EXPECT_EQ(line->frames, 100);
	EXPECT_EQ(line->every, 10);
	EXPECT_EQ(line->module, "lib/other.so");
	EXPECT_EQ(line->output, "out/frame.png");
}

TEST(CommandLine, MonitorsAndScalesAreTakenWhereTheyApply)
{
	// Both fields are optional so that leaving an option out differs from 0: monitor 0 is a valid
	// choice, and scale 0 is how auto is stored.
	struct Case {
		std::vector<std::string> words;
		Command command;
		std::optional<uint32> monitor;
		std::optional<uint32> scale;
	};
	const Case cases[] = {
		{{"--list-monitors"}, Command::ListMonitors, {}, {}},
		{{"-root", "--list-monitors"}, Command::ListMonitors, {}, {}},
		{{"--monitor", "1"}, Command::Run, 1u, {}},
		{{"-root", "--monitor=0", "--scale", "auto"}, Command::Run, 0u, 0u},
		{{"--scale", "1"}, Command::Run, {}, 1u},
		{{"--window", "--scale=8"}, Command::Run, {}, 8u},
		{{"render", "--size", "4x4", "--frames", "1", "-o", "a", "--scale", "3"}, Command::Render,
			{}, 3u},
		{{"settings", "--scale", "2"}, Command::Settings, {}, 2u},
		{{"settings", "-scale=auto"}, Command::Settings, {}, 0u},
		{{"settings"}, Command::Settings, {}, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.words[0] + " " + c.words.back());
		std::string error;
		auto line = Parse(c.words, &error);
		ASSERT_TRUE(line) << error;
		EXPECT_EQ(line->command, c.command);
		EXPECT_EQ(line->monitor, c.monitor);
		EXPECT_EQ(line->scale, c.scale);
	}
}

TEST(CommandLine, FrameRateAndDisplayAreKeptForTheRun)
{
	std::string error;
	auto line = Parse({"-root", "-fps", "-display", "host:1.0"}, &error);
	ASSERT_TRUE(line) << error;
	EXPECT_TRUE(line->showFrameRate);
	EXPECT_EQ(line->display, "host:1.0");

	// Parses into the same variable again: the frame rate asked for above must not carry over, and
	// settings takes a display too.
	line = Parse({"settings", "--display=:2"}, &error);
	ASSERT_TRUE(line) << error;
	EXPECT_EQ(line->display, ":2");
	EXPECT_FALSE(line->showFrameRate);
}

// Each setting takes what `bevelk config set` takes for its key; the last word for a key wins.
TEST(CommandLine, SettingsForOneRunAreCheckedAsConfigChecksThem)
{
	struct Case {
		std::vector<std::string> words;
		std::vector<std::pair<const char*, const char*>> given;  // key, value as config lists it
	};
	// The required options of render and nothing more. With them in front, each row shows that
	// render takes the same settings as a plain run.
	const std::vector<std::string> render = {"render", "--size", "2x2", "--frames", "1", "-o",
		"a.png"};
	// Values are compared in config's form, not as typed: 255,0,0 gains an alpha and reads
	// 255,0,0,255, while 1,2,3,4 keeps its own 4. A key given twice leaves one entry, so
	// --color-mode 3 and then 1 lists only 1. Options such as -seed are not settings and add no
	// entry.
	const Case cases[] = {
		{{"--numfireworks", "20"}, {{"numfireworks", "20"}}},
		{{"-gravity", "0.5"}, {{"gravity", "0.5"}}},
		{{"--updatespeed=1000", "--clearscreen", "4294967295"},
			{{"updatespeed", "1000"}, {"clearscreen", "4294967295"}}},
		{{"--no-standard", "-no-swirlie", "--no-multi", "--no-massive"},
			{{"standard", "false"}, {"swirlie", "false"}, {"multi", "false"},
				{"massive", "false"}}},
		{{"--no-massive", "-seed", "2", "--massive"}, {{"massive", "true"}}},
		{{"--color-one", "255,0,0", "--color-two=1,2,3,4", "-color-three", "0,0,0"},
			{{"color_one", "255,0,0,255"}, {"color_two", "1,2,3,4"}, {"color_three", "0,0,0,255"}}},
		{{"--color-mode", "3", "--color-mode", "1"}, {{"color_mode", "1"}}},
		{{"--numfireworks", "0"}, {{"numfireworks", "0"}}},
		{{"--gravity", "2", "--seed", "4"}, {{"gravity", "2"}}},
	};
	for (const Case& c : cases) {
		for (bool rendering : {false, true}) {
			std::vector<std::string> words = rendering ? render : std::vector<std::string>{};
			words.insert(words.end(), c.words.begin(), c.words.end());
			SCOPED_TRACE((rendering ? "render " : "") + c.words[0]);
			std::string error;
			auto line = Parse(words, &error);
			ASSERT_TRUE(line) << error;
			// Must hold before the loop below indexes both lists.
			ASSERT_EQ(line->settingsGiven.size(), c.given.size());
			for (size_t i = 0; i < c.given.size(); i++) {
				EXPECT_STREQ(line->settingsGiven[i]->key, c.given[i].first);
				// settingsGiven tells which settings were named; their values are read from
				// line->settings.
				EXPECT_EQ(FormatSetting(*line->settingsGiven[i], line->settings),
					c.given[i].second);
			}
		}
	}
}

TEST(CommandLine, ConfigHandsItsArgumentsOn)
{
	std::string error;
	// The words after config are not parsed here, so even --whatever passes. The index is that of
	// the word config itself, argv[1] behind the program's name.
	auto line = Parse({"config", "set", "--whatever"}, &error);
	ASSERT_TRUE(line) << error;
	EXPECT_EQ(line->command, Command::Config);
	EXPECT_EQ(line->configIndex, 1);
}

TEST(CommandLine, RejectsBadInputWithAMessageThatNamesIt)
{
	// Several rows sit one step outside a limit: 4294967296 and 0x100000000 are both 2^32, and 9
	// is one more than the largest scale. The word after an option that needs a value is that
	// value even with a dash in front, so --seed -1 is a bad number and not an unknown option.
	// Commands differ in their options: --window is unknown to render and --numfireworks to
	// settings. A bare -- ends the options, which leaves root as a plain argument.
	const std::pair<std::vector<std::string>, const char*> cases[] = {
		{{"--bogus"}, "unknown option '--bogus'"},
		{{"frobnicate"}, "unknown command 'frobnicate'"},
		{{"--window", "extra"}, "unexpected argument 'extra'"},
		{{"settings", "--seed", "1"}, "unknown option '--seed'"},
		{{"render", "--window"}, "unknown option '--window'"},
		{{"--window=0x10"}, "bad size '0x10'"},
		{{"--window=640"}, "bad size '640'"},
		{{"--window=640x480x2"}, "bad size"},
		{{"--window=-640x480"}, "bad size"},
		{{"--window="}, "bad size ''"},
		{{"--window", "--terminal"}, "--window and --terminal cannot be used together"},
		{{"-root", "--preview"}, "-root and --preview cannot be used together"},
		{{"--preview=yes"}, "--preview takes no value"},
		{{"-window-id"}, "-window-id needs a value"},
		{{"-window-id", "0"}, "bad window id '0'"},
		{{"-window-id", "0x"}, "bad window id"},
		{{"-window-id", "0x100000000"}, "bad window id"},
		{{"-window-id", "12abc"}, "bad window id"},
		{{"--seed", "-1"}, "--seed needs a whole number"},
		{{"--seed", "4294967296"}, "--seed needs a whole number"},
		{{"--seed"}, "--seed needs a value"},
		{{"--module="}, "--module needs a path"},
		{{"render", "--frames", "1", "-o", "a.png"}, "render needs --size"},
		{{"render", "--size", "2x2", "-o", "a.png"}, "render needs --frames"},
		{{"render", "--size", "2x2", "--frames", "1"}, "render needs -o PATH"},
		{{"render", "--size", "2x2", "--frames", "1", "-o", ""}, "-o needs a path"},
		{{"render", "--size", "0x0", "--frames", "1", "-o", "a"}, "bad size"},
		{{"render", "--size", "16385x1", "--frames", "1", "-o", "a"}, "bad size"},
		{{"render", "--size", "16384x16384", "--frames", "1", "-o", "a"}, "bad size"},
		{{"render", "--size", "99999999999x1", "--frames", "1", "-o", "a"}, "bad size"},
		{{"render", "--size", "2x2", "--frames", "0", "-o", "a"}, "--frames needs a whole number"},
		{{"render", "--size", "2x2", "--frames", "1e3", "-o", "a"}, "--frames needs"},
		{{"render", "--size", "2x2", "--frames", "3", "--every", "4", "-o", "a"},
			"--every 4 is more than --frames 3"},
		{{"--monitor", "left"}, "--monitor needs a monitor's number"},
		{{"--monitor", "-1"}, "--monitor needs a monitor's number"},
		{{"--monitor"}, "--monitor needs a value"},
		{{"--window", "--monitor", "1"}, "it does not go with --window"},
		{{"-window-id", "7", "--monitor", "0"}, "it does not go with -window-id"},
		{{"render", "--monitor", "0"}, "unknown option '--monitor'"},
		{{"--list-monitors=yes"}, "--list-monitors takes no value"},
		{{"--scale", "0"}, "--scale needs a whole number from 1 to 8, or auto, not '0'"},
		{{"--scale", "9"}, "not '9'"},
		{{"--scale", "Auto"}, "not 'Auto'"},
		{{"render", "--scale", "2.5"}, "not '2.5'"},
		{{"settings", "--scale", "9"},
			"--scale needs a whole number from 1 to 8, or auto, not '9'"},
		{{"-x"}, "unknown option '-x'"},
		{{"--=x"}, "unknown option '--=x'"},
		{{"--", "root"}, "unexpected argument 'root'"},
		{{"-w"}, "option '-w' is ambiguous: it may be --window or --window-id"},
		{{"--root=1"}, "--root takes no value"},
		{{"-fps=yes"}, "-fps takes no value"},
		{{"render", "--fps"}, "unknown option '--fps'"},
		{{"render", "-window-id", "5"}, "unknown option '-window-id'"},
		{{"settings", "-root"}, "unknown option '-root'"},
		{{"-display"}, "-display needs a value"},
		{{"--display="}, "--display needs the name of an X display"},
		{{"--numfireworks", "-1"}, "'-1' is not a value for --numfireworks: expected a whole"},
		{{"-numfireworks", "8x"}, "'8x' is not a value for -numfireworks"},
		{{"--gravity", "1e39"}, "'1e39' is not a value for --gravity: expected a finite number"},
		{{"--gravity", "nan"}, "'nan' is not a value for --gravity"},
		{{"--color-one", "256,0,0"}, "'256,0,0' is not a value for --color-one: expected R,G,B"},
		{{"--color-two", "1,2"}, "'1,2' is not a value for --color-two"},
		{{"--color-mode", "256"}, "'256' is not a value for --color-mode"},
		{{"--massive=false"}, "--massive takes no value"},
		{{"--updatespeed"}, "--updatespeed needs a value"},
		{{"settings", "--numfireworks", "3"}, "unknown option '--numfireworks'"},
		{{"--numfireworks", "3", "--preview"}, "--preview runs on fixed settings of its own"},
		{{"--color_one", "1,2,3"}, "unknown option '--color_one'"},
	};
	for (const auto& [words, message] : cases) {
		SCOPED_TRACE(message);
		std::string error;
		// EXPECT is enough here: nothing is read from the result, and the remaining rows can still
		// run.
		EXPECT_FALSE(Parse(words, &error));
		// A row may hold just part of the message, so it is searched for and not compared whole.
		EXPECT_NE(error.find(message), std::string::npos) << error;
	}
}

}  // namespace

// The real command, run as a child process.
#include "HostProcess.h"
#include "TemporaryDirectory.h"

#include "settings/SettingKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

// Asks for help in three spellings and checks each answer on its own, since they need not share a
// path through the command.
TEST(Command, HelpTellsModesCommandsAndWhereSettingsLive)
{
	for (const char* asked : {"--help", "help", "-h"}) {
		SCOPED_TRACE(asked);
		HostProcess bevelk({asked});
		EXPECT_EQ(bevelk.Wait(), 0);
		std::string help = bevelk.Output();
		for (const char* part : {"--window", "--preview", "--terminal", "-root", "-window-id",
				 "XSCREENSAVER_WINDOW", "render", "--every", "settings", "config", "--seed",
				 "--module", "--fps", "-display", "one dash or two", "$XDG_CONFIG_HOME",
				 "~/.config", "\"BeVELK\"", "Examples"})
			EXPECT_TRUE(Contains(help, part)) << part;
		// Every setting, by its key with - for _.
		for (const SettingKey& key : kSettingKeys) {
			// A key such as "a_b" is looked for as "--a-b". The line break and two spaces before
			// it demand an entry of its own in the list, so a mention inside a sentence does not
			// count.
			std::string option = std::string("--") + key.key;
			std::replace(option.begin(), option.end(), '_', '-');
			EXPECT_TRUE(Contains(help, "\n  " + option)) << option;
			// The alternative the variant holds tells the setting's type, and only a bool one has
			// a negated form.
			if (std::holds_alternative<bool Settings::*>(key.member)) {
				EXPECT_TRUE(Contains(help, "--no-" + std::string(key.key))) << key.key;
			}
		}
		EXPECT_EQ(bevelk.Errors(), "");
	}
}

TEST(Command, VersionIsOneLine)
{
	HostProcess bevelk({"--version"});
	EXPECT_EQ(bevelk.Wait(), 0);
	// BEVELK_VERSION must be a string literal, as the compiler joins it to its neighbours.
	// Comparing the whole output rules out any second line.
	EXPECT_EQ(bevelk.Output(), "bevelk " BEVELK_VERSION "\n");
}

TEST(Command, UsageErrorsExitWithTwoAndPointToHelp)
{
	// The commands fail for different reasons: an unknown option or word, a zero width, a missing
	// output file, and a scale too low or too high. The scale is tried both with and without
	// render.
	const std::vector<std::string> cases[] = {
		{"--bogus"},
		{"frobnicate"},
		{"render", "--size", "0x10", "--frames", "1", "-o", "a.png"},
		{"render", "--size", "10x10", "--frames", "1"},
		{"--scale", "0"},
		{"render", "--size", "10x10", "--frames", "1", "-o", "a.png", "--scale", "9"},
	};
	for (const auto& words : cases) {
		SCOPED_TRACE(words[0]);
		HostProcess bevelk(words);
		// Wrong usage gives 2, while a display that cannot be used gives 1 in the tests below.
		EXPECT_EQ(bevelk.Wait(), 2);
		EXPECT_TRUE(Contains(bevelk.Errors(), "bevelk --help")) << bevelk.Errors();
		EXPECT_EQ(bevelk.Output(), "");
	}
}

TEST(Command, WithNoDisplaySaysWhatToDoInstead)
{
	// A bare name removes the variable from the child, which would otherwise inherit the session
	// the tests run in.
	const std::vector<std::string> noDisplay = {"DISPLAY", "WAYLAND_DISPLAY",
		"XSCREENSAVER_WINDOW"};
	// Stays empty, so no socket called wayland-9 can be found in it, and lives until the last
	// child has ended.
	TemporaryDirectory runtime;
	// A Wayland session whose compositor is not there, and no X.
	const std::vector<std::string> noCompositor = {"DISPLAY", "XSCREENSAVER_WINDOW",
		"WAYLAND_DISPLAY=wayland-9", "XDG_RUNTIME_DIR=" + runtime.Path()};
	const char* none = "no display (neither WAYLAND_DISPLAY nor DISPLAY is set)";
	struct Case {
		std::vector<std::string> arguments;
		std::vector<std::string> environment;
		std::vector<const char*> told;
	};
	// The -root and -window-id cases keep a Wayland display set, yet must ask for an X one. The
	// --terminal case relies on HostProcess, which connects the child to /dev/null and files.
	const Case cases[] = {
		{{}, noDisplay, {none, "--terminal", "bevelk render"}},
		{{"--window"}, noDisplay, {none, "--terminal", "bevelk render"}},
		{{"settings"}, noDisplay, {none}},
		{{"--window"}, noCompositor, {"cannot connect to the Wayland display 'wayland-9'"}},
		{{"settings"}, noCompositor, {"cannot connect to the Wayland display 'wayland-9'"}},
		{{"-root"}, noCompositor, {"-root", "X display", "DISPLAY is not set"}},
		{{"-window-id", "0x400001"}, noCompositor, {"-window-id", "X display"}},
		{{"--terminal"}, noDisplay, {"not a terminal"}},
		{{}, {"XSCREENSAVER_WINDOW=abc"}, {"XSCREENSAVER_WINDOW", "'abc'"}},
	};
	for (const Case& c : cases) {
		// Every case has an environment entry, so front() has something to return even where there
		// are no arguments.
		SCOPED_TRACE(c.arguments.empty() ? c.environment.front() : c.arguments.front());
		HostProcess bevelk(c.arguments, c.environment);
		EXPECT_EQ(bevelk.Wait(), 1);
		for (const char* part : c.told)
			EXPECT_TRUE(Contains(bevelk.Errors(), part)) << bevelk.Errors();
	}
}

TEST(Command, AnXDisplayThatDoesNotAnswerIsNamedAndNothingElseIsSaid)
{
	// A display no X server holds: neither its socket nor its lock file is there.
	auto taken = [](const std::string& number) {
		// Either trace is enough to pass a number over, so a lock file left without a socket
		// counts as taken too. With 93 taken and 94 free, the display becomes ":94".
		return access(("/tmp/.X11-unix/X" + number).c_str(), F_OK) == 0
			|| access(("/tmp/.X" + number + "-lock").c_str(), F_OK) == 0;
	};
	int number = 93;
	while (taken(std::to_string(number)))
		number++;
	const std::string display = std::string(":") += std::to_string(number);
	const std::vector<std::string> cases[] = {
		{},
		{"--window"},
		{"-root"},
		{"-window-id", "0x400001"},
		{"settings"},
	};
	for (const auto& arguments : cases) {
		SCOPED_TRACE(arguments.empty() ? "full screen" : arguments.front());
		// Without XDG_RUNTIME_DIR, as where other display libraries complain of it.
		HostProcess bevelk(arguments,
			{"DISPLAY=" + display, "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XSCREENSAVER_WINDOW"});
		EXPECT_EQ(bevelk.Wait(), 1);
		// Equality rather than Contains, so that one extra line from a display library fails the
		// test.
		EXPECT_EQ(bevelk.Errors(), "bevelk: the X display '" + display + "' could not be opened\n");
	}
}

}  // namespace

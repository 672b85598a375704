#include <CommandLine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<CommandLine> Parse(std::vector<std::string> words, std::string* error)
{
	std::vector<char*> argv = {const_cast<char*>("bevelk")};
	for (std::string& word : words)
		argv.push_back(word.data());
	return CommandLine::Parse(int(argv.size()), argv.data(), error);
}

using Command = CommandLine::Command;
using Mode = CommandLine::Mode;

struct Accepted {
	std::vector<std::string> words;
	Command command;
	Mode mode;
	int32 width;
	int32 height;
	uint32 windowId;
	std::optional<uint32> seed;
};

TEST(CommandLine, AcceptsEveryFormOfEveryOption)
{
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

TEST(CommandLine, ConfigHandsItsArgumentsOn)
{
	std::string error;
	auto line = Parse({"config", "set", "--whatever"}, &error);
	ASSERT_TRUE(line) << error;
	EXPECT_EQ(line->command, Command::Config);
	EXPECT_EQ(line->configIndex, 1);
}

TEST(CommandLine, RejectsBadInputWithAMessageThatNamesIt)
{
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
		{{"-root", "-window-id", "5"}, "-root and -window-id cannot be used together"},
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
	};
	for (const auto& [words, message] : cases) {
		SCOPED_TRACE(message);
		std::string error;
		EXPECT_FALSE(Parse(words, &error));
		EXPECT_NE(error.find(message), std::string::npos) << error;
	}
}

}  // namespace

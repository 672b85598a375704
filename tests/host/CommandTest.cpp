// The real command, run as a child process.
#include "HostProcess.h"

#include <gtest/gtest.h>

namespace {

bool Contains(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

TEST(Command, HelpTellsModesCommandsAndWhereSettingsLive)
{
	for (const char* asked : {"--help", "help", "-h"}) {
		SCOPED_TRACE(asked);
		HostProcess bevelk({asked});
		EXPECT_EQ(bevelk.Wait(), 0);
		std::string help = bevelk.Output();
		for (const char* part : {"--window", "--preview", "--terminal", "-root", "-window-id",
				 "XSCREENSAVER_WINDOW", "render", "--every", "settings", "config", "--seed",
				 "--module", "$XDG_CONFIG_HOME", "~/.config", "\"BeVELK\"", "Examples"})
			EXPECT_TRUE(Contains(help, part)) << part;
		EXPECT_EQ(bevelk.Errors(), "");
	}
}

TEST(Command, VersionIsOneLine)
{
	HostProcess bevelk({"--version"});
	EXPECT_EQ(bevelk.Wait(), 0);
	EXPECT_EQ(bevelk.Output(), "bevelk " BEVELK_VERSION "\n");
}

TEST(Command, UsageErrorsExitWithTwoAndPointToHelp)
{
	const std::vector<std::string> cases[] = {
		{"--bogus"},
		{"frobnicate"},
		{"render", "--size", "0x10", "--frames", "1", "-o", "a.png"},
		{"render", "--size", "10x10", "--frames", "1"},
	};
	for (const auto& words : cases) {
		SCOPED_TRACE(words[0]);
		HostProcess bevelk(words);
		EXPECT_EQ(bevelk.Wait(), 2);
		EXPECT_TRUE(Contains(bevelk.Errors(), "bevelk --help")) << bevelk.Errors();
		EXPECT_EQ(bevelk.Output(), "");
	}
}

}  // namespace

// bevelk in a real terminal (a tmux pane): it draws coloured half blocks, and whichever way it
// ends, the shell gets its terminal back as it was.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "Tmux.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <vector>

namespace {

// Lit cells: a colour other than black, 24-bit or from the palette as asked, and no colour of the
// other kind.
bool ShowsLitCells(const std::string& pane, bool direct)
{
	static const std::regex rgb("\x1b\\[[34]8;2;(\\d+);(\\d+);(\\d+)m");
	static const std::regex palette("\x1b\\[[34]8;5;(\\d+)m");
	bool lit = false;
	for (std::sregex_iterator it(pane.begin(), pane.end(), direct ? rgb : palette), end; it != end;
		 ++it)
		lit = lit
			|| (direct ? (*it)[1] != "0" || (*it)[2] != "0" || (*it)[3] != "0" : (*it)[1] != "16");
	return lit && !std::regex_search(pane, direct ? palette : rgb);
}

TEST(Terminal, DrawsFireworksAndGivesTheTerminalBackOnEveryEnd)
{
	struct Case {
		const char* name;
		const char* arguments;
		bool direct;      // COLORTERM=truecolor, else unset
		const char* end;  // a key to press, or a signal to send ("-TERM")
		// As the shell tells it, 128 + the signal's number for a signal; none for SIGINT, after
		// which an interactive shell skips the rest of the line.
		const char* status;
		const char* told;  // what the pane says once it ended
	};
	const Case cases[] = {
		{"--terminal, a key", "--terminal", true, "x", "EXIT=0", ""},
		{"no display, a key", "", false, "Escape", "EXIT=0", ""},
		{"--terminal, SIGTERM", "--terminal", true, "-TERM", "EXIT=143", ""},
		{"--terminal, SIGINT", "--terminal", false, "-INT", nullptr, ""},
		{"no keys, Ctrl-C", "--terminal < /dev/null", false, "C-c", nullptr,
			"standard input is not a terminal, so no key can end the run: press Ctrl-C"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Tmux tmux;
		if (!tmux.Available())
			GTEST_SKIP() << "tmux is not installed";
		TemporaryDirectory directory;
		std::string pidFile = directory.File("pid");
		// The shell learns bevelk's process id; the run has no display and its own settings.
		tmux.Type(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ")
			+ (c.direct ? "COLORTERM=truecolor" : "-u COLORTERM")
			+ " XDG_CONFIG_HOME=" + directory.Path() + " sh -c 'echo $$ > " + pidFile + "; exec "
			+ HostProcess::BuildPath("bevelk") + " " + c.arguments + "'; echo EXIT=$?");
		EXPECT_TRUE(tmux.WaitFor([&] { return ShowsLitCells(tmux.Capture(true), c.direct); }))
			<< tmux.Capture(true);
		EXPECT_EQ(tmux.Show("alternate_on"), "1");

		pid_t pid = 0;
		std::ifstream(pidFile) >> pid;
		ASSERT_GT(pid, 0);
		std::string end = c.end;
		if (end.starts_with("-"))
			ASSERT_EQ(std::system(("kill " + end + " " + std::to_string(pid)).c_str()), 0);
		else
			tmux.Press(end);
		EXPECT_TRUE(tmux.WaitFor([&] {
			return c.status != nullptr ? tmux.Capture().find(c.status) != std::string::npos
									   : kill(pid, 0) != 0;
		})) << tmux.Capture();
		EXPECT_NE(tmux.Capture().find(c.told), std::string::npos) << tmux.Capture();
		EXPECT_EQ(tmux.Show("alternate_on"), "0");
		EXPECT_EQ(tmux.Show("cursor_flag"), "1");
		// The modes the shell had: lines and echo, as a terminal left raw would not give.
		tmux.Type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ,; echo");
		EXPECT_TRUE(tmux.WaitFor([&] {
			return tmux.Capture().find("icanon,echo,") != std::string::npos;
		})) << tmux.Capture();
	}
}

TEST(Terminal, ATerminalThatCannotShowColoursIsRefused)
{
	const struct {
		const char* name;
		const char* environment;
		const char* arguments;
		std::vector<const char*> told;
	} cases[] = {
		{"TERM=dumb", "TERM=dumb", "--terminal", {"the terminal cannot show colours (TERM=dumb)"}},
		{"TERM unset", "-u TERM", "--terminal",
			{"the terminal cannot show colours (TERM is not set)"}},
		{"no display, TERM=dumb", "TERM=dumb", "",
			{"no display (", "TERM=dumb", "DISPLAY", "bevelk render"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.name);
		Tmux tmux;
		if (!tmux.Available())
			GTEST_SKIP() << "tmux is not installed";
		TemporaryDirectory directory;
		tmux.Type(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + c.environment
			+ " XDG_CONFIG_HOME=" + directory.Path() + " " + HostProcess::BuildPath("bevelk") + " "
			+ c.arguments + "; echo EXIT=$?");
		EXPECT_TRUE(tmux.WaitFor([&] {
			return tmux.Capture().find("EXIT=1") != std::string::npos;
		})) << tmux.Capture();
		for (const char* part : c.told)
			EXPECT_NE(tmux.Capture().find(part), std::string::npos) << part << "\n"
																	<< tmux.Capture();
		EXPECT_EQ(tmux.Show("alternate_on"), "0") << "the screen was never taken";
	}
}

}  // namespace

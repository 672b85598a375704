// bevelk in a real terminal (a tmux pane): it draws coloured half blocks, and whichever way it
// ends, the shell gets its terminal back as it was.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "Tmux.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace {

// Lit cells: a 24-bit colour other than black, on a half block.
bool ShowsColouredHalfBlocks(const std::string& pane)
{
	static const std::regex colour("\x1b\\[[34]8;2;(\\d+);(\\d+);(\\d+)m");
	if (pane.find("\u2580") == std::string::npos)
		return false;
	for (std::sregex_iterator it(pane.begin(), pane.end(), colour), end; it != end; ++it)
		if ((*it)[1] != "0" || (*it)[2] != "0" || (*it)[3] != "0")
			return true;
	return false;
}

TEST(Terminal, DrawsHalfBlocksAndGivesTheTerminalBackOnEveryEnd)
{
	struct Case {
		const char* name;
		const char* arguments;
		const char* end;  // a key to press, or a signal to send ("-TERM")
	};
	const Case cases[] = {
		{"--terminal, a key", "--terminal", "x"},
		{"no display, a key", "", "Escape"},
		{"--terminal, SIGTERM", "--terminal", "-TERM"},
		{"--terminal, SIGINT", "--terminal", "-INT"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		Tmux tmux;
		if (!tmux.Available())
			GTEST_SKIP() << "tmux is not installed";
		TemporaryDirectory directory;
		std::string pidFile = directory.File("pid");
		// The shell learns bevelk's process id; the run has no display and its own settings.
		tmux.Type("env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + directory.Path()
			+ " sh -c 'echo $$ > " + pidFile + "; exec " + HostProcess::BuildPath("bevelk") + " "
			+ c.arguments + "'; echo EXIT=$?");
		EXPECT_TRUE(tmux.WaitFor([&] { return ShowsColouredHalfBlocks(tmux.Capture(true)); }))
			<< tmux.Capture();
		EXPECT_EQ(tmux.Show("alternate_on"), "1");

		std::string end = c.end;
		if (end.starts_with("-")) {
			std::string pid;
			std::ifstream(pidFile) >> pid;
			ASSERT_FALSE(pid.empty());
			ASSERT_EQ(std::system(("kill " + end + " " + pid).c_str()), 0);
		} else {
			tmux.Press(end);
		}
		EXPECT_TRUE(tmux.WaitFor([&] {
			return tmux.Capture().find("EXIT=0") != std::string::npos;
		})) << tmux.Capture();
		EXPECT_EQ(tmux.Show("alternate_on"), "0");
		EXPECT_EQ(tmux.Show("cursor_flag"), "1");
		// The modes the shell had: lines and echo, as a terminal left raw would not give.
		tmux.Type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ,; echo");
		EXPECT_TRUE(tmux.WaitFor([&] {
			return tmux.Capture().find("icanon,echo,") != std::string::npos;
		})) << tmux.Capture();
	}
}

}  // namespace

// bevelk in a real terminal (a tmux pane, or a pseudo terminal of the test's own): it draws
// coloured half blocks, and whichever way it ends, the shell gets its terminal back as it was.
#include "HostProcess.h"
#include "TemporaryDirectory.h"
#include "Tmux.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <regex>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kEnter[] = "\x1b[?1049h";
constexpr char kLeave[] = "\x1b[?1049l";

// `bevelk --terminal` on a pseudo terminal of 80 x 24 cells whose master side the test holds:
// it reads what bevelk writes only when told to. The terminal is bevelk's controlling one, or
// only its standard input, output and error (then closing the master sends it no SIGHUP).
class OnPty {
public:
	OnPty(const std::vector<std::string>& arguments, bool controlling)
	{
		int replica = -1;
		winsize size = {24, 80, 0, 0};
		if (openpty(&master, &replica, nullptr, nullptr, &size) != 0)
			return;
		tcgetattr(master, &before);
		std::vector<std::string> line = {HostProcess::BuildPath("bevelk"), "--terminal"};
		line.insert(line.end(), arguments.begin(), arguments.end());
		std::vector<char*> argv;
		for (std::string& argument : line)
			argv.push_back(argument.data());
		argv.push_back(nullptr);
		const std::string home = settings.Path();
		pid = fork();
		if (pid == 0) {
			close(master);
			if (controlling) {
				if (login_tty(replica) != 0)
					_exit(126);
			} else {
				for (int fd : {0, 1, 2})
					dup2(replica, fd);
				close(replica);
			}
			unsetenv("DISPLAY");
			unsetenv("WAYLAND_DISPLAY");
			unsetenv("COLORTERM");
			setenv("TERM", "xterm-256color", 1);
			setenv("XDG_CONFIG_HOME", home.c_str(), 1);
			execv(argv[0], argv.data());
			_exit(127);
		}
		close(replica);
		fcntl(master, F_SETFL, O_NONBLOCK);
	}
	~OnPty()
	{
		if (pid > 0 && waitpid(pid, &status, WNOHANG) == 0) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
		}
		CloseMaster();
	}

	bool Started() const { return master >= 0 && pid > 0; }
	// Reads, at most `rate` bytes a second (0: as fast as it comes), until `done` holds of all
	// that was read; false if it did not within `seconds`.
	bool ReadUntil(const std::function<bool(const std::string&)>& done, int seconds = 20,
		size_t rate = 0)
	{
		const auto start = Clock::now();
		const auto limit = start + std::chrono::seconds(seconds);
		size_t taken = 0;
		while (!done(output)) {
			if (Clock::now() > limit || master < 0)
				return false;
			size_t allowed = 4096;
			if (rate > 0) {
				const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
				allowed = std::min(allowed, size_t(elapsed * double(rate)) - taken);
			}
			pollfd readable = {master, POLLIN, 0};
			if (allowed == 0 || poll(&readable, 1, 10) <= 0) {
				if (allowed == 0)
					std::this_thread::sleep_for(std::chrono::milliseconds(5));
				continue;
			}
			char buffer[4096];
			const ssize_t count = read(master, buffer, allowed);
			if (count <= 0)
				return done(output);
			output.append(buffer, size_t(count));
			taken += size_t(count);
		}
		return true;
	}
	// Waits until what bevelk wrote and nobody read fills the terminal, so that its writes would
	// block.
	bool WaitUntilFull()
	{
		int pending = -1;
		for (int same = 0; same < 5;) {
			int now = 0;
			ioctl(master, FIONREAD, &now);
			same = now == pending && now > 0 ? same + 1 : 0;
			pending = now;
			if (!PollAgain())
				return false;
		}
		return true;
	}
	// The exit status, 128 + the signal for a signal, -1 if bevelk runs on after `limit`.
	int Wait(std::chrono::milliseconds limit, std::chrono::milliseconds* took)
	{
		const auto start = Clock::now();
		while (waitpid(pid, &status, WNOHANG) == 0) {
			if (Clock::now() - start > limit)
				return -1;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		pid = -1;
		*took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
		return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
	}
	void Signal(int signal) { kill(pid, signal); }
	void Type(const std::string& keys) { (void)!write(master, keys.data(), keys.size()); }
	void CloseMaster()
	{
		if (master >= 0)
			close(master);
		master = -1;
	}
	// Whether the terminal has the modes it had before bevelk took it.
	bool ModesRestored() const
	{
		termios after;
		tcgetattr(master, &after);
		return after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag;
	}
	const std::string& Output() const { return output; }

private:
	// Bounded: each call a moment of the 20 s a wait may take.
	bool PollAgain()
	{
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		return ++polls < 400;
	}

	TemporaryDirectory settings;
	int master = -1;
	pid_t pid = -1;
	int status = 0;
	termios before = {};
	std::string output;
	int polls = 0;
};

bool Contains(const std::string& text, const char* part)
{
	return text.find(part) != std::string::npos;
}

// A frame or more after the screen was taken.
bool Drawing(const std::string& output)
{
	const size_t entered = output.find(kEnter);
	return entered != std::string::npos && output.size() > entered + 4096;
}

// Output that cannot be written holds up nothing: on a terminal nobody reads (a pane nobody
// drains), a signal ends the run at once, and the terminal gets its modes back.
TEST(OnPty, ASignalEndsARunOnATerminalNobodyReads)
{
	for (int signal : {SIGTERM, SIGINT}) {
		SCOPED_TRACE(strsignal(signal));
		OnPty bevelk({"--updatespeed", "1000"}, true);
		ASSERT_TRUE(bevelk.Started());
		ASSERT_TRUE(bevelk.ReadUntil(Drawing)) << bevelk.Output();
		ASSERT_TRUE(bevelk.WaitUntilFull());
		bevelk.Signal(signal);
		std::chrono::milliseconds took{};
		EXPECT_EQ(bevelk.Wait(std::chrono::seconds(10), &took), 128 + signal);
		EXPECT_LT(took, std::chrono::seconds(2));
		EXPECT_TRUE(bevelk.ModesRestored());
	}
}

// A terminal that went away without a SIGHUP reaching bevelk (it is not bevelk's controlling
// terminal) ends the run, and says why.
TEST(OnPty, ATerminalThatWentAwayEndsTheRun)
{
	OnPty bevelk({}, false);
	ASSERT_TRUE(bevelk.Started());
	ASSERT_TRUE(bevelk.ReadUntil(Drawing)) << bevelk.Output();
	bevelk.CloseMaster();
	std::chrono::milliseconds took{};
	EXPECT_EQ(bevelk.Wait(std::chrono::seconds(10), &took), 1);
	EXPECT_LT(took, std::chrono::seconds(2));
}

// A slow terminal (a slow link) gets fewer frames, not a backlog: frames every 1 ms through a
// terminal that takes 40 kB a second go on arriving, and a key still ends the run and gives the
// screen back.
TEST(OnPty, ASlowTerminalGetsFewerFramesNotABacklog)
{
	constexpr size_t kRate = 40000;
	OnPty bevelk({"--updatespeed", "1000"}, true);
	ASSERT_TRUE(bevelk.Started());
	ASSERT_TRUE(bevelk.ReadUntil(Drawing, 20, kRate)) << bevelk.Output();
	// Two seconds of frames at most, as the terminal takes them.
	const size_t start = bevelk.Output().size();
	ASSERT_FALSE(bevelk.ReadUntil([](const std::string&) { return false; }, 2, kRate));
	EXPECT_GT(bevelk.Output().size(), start) << "still drawing";
	bevelk.Type("x");
	ASSERT_TRUE(bevelk.ReadUntil([](const std::string& output) { return Contains(output, kLeave); },
		10, kRate));
	std::chrono::milliseconds took{};
	EXPECT_EQ(bevelk.Wait(std::chrono::seconds(10), &took), 0);
	EXPECT_TRUE(bevelk.ModesRestored());
}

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
		{"no display, a key", "", false, "Escape", "EXIT=0",
			"no display (neither WAYLAND_DISPLAY nor DISPLAY is set): running in the terminal"},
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

// The shell line that runs bevelk in the terminal, without a display and with settings of its
// own.
std::string BevelkLine(const TemporaryDirectory& directory, const std::string& arguments)
{
	return "env -u DISPLAY -u WAYLAND_DISPLAY -u COLORTERM XDG_CONFIG_HOME=" + directory.Path()
		+ " " + HostProcess::BuildPath("bevelk") + " " + arguments;
}

// Ctrl-Z gives the shell its terminal back as an exit does; fg takes it again and draws it whole,
// with nothing the shell wrote meanwhile left on it; a key still ends the run.
TEST(Terminal, CtrlZGivesTheTerminalBackUntilFgRedrawsIt)
{
	Tmux tmux;
	if (!tmux.Available())
		GTEST_SKIP() << "tmux is not installed";
	TemporaryDirectory directory;
	tmux.Type(BevelkLine(directory, "--terminal"));
	ASSERT_TRUE(tmux.WaitFor([&] { return ShowsLitCells(tmux.Capture(true), false); }))
		<< tmux.Capture(true);

	tmux.Press("C-z");
	ASSERT_TRUE(tmux.WaitFor([&] {
		return tmux.Show("alternate_on") == "0"
			&& tmux.Capture().find("Stopped") != std::string::npos;
	})) << tmux.Capture();
	EXPECT_EQ(tmux.Show("cursor_flag"), "1");
	tmux.Type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ,; echo");
	EXPECT_TRUE(tmux.WaitFor([&] {
		return tmux.Capture().find("icanon,echo,") != std::string::npos;
	})) << tmux.Capture();

	tmux.Type("fg");
	ASSERT_TRUE(tmux.WaitFor([&] {
		const std::string pane = tmux.Capture();
		return tmux.Show("alternate_on") == "1" && ShowsLitCells(tmux.Capture(true), false)
			&& pane.find("stty") == std::string::npos && pane.find("fg") == std::string::npos;
	})) << tmux.Capture();
	EXPECT_EQ(tmux.Show("cursor_flag"), "0");

	tmux.Press("x");
	ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Show("alternate_on") == "0"; })) << tmux.Capture();
	tmux.Type("echo DONE=$?");
	EXPECT_TRUE(tmux.WaitFor([&] { return tmux.Capture().find("DONE=0") != std::string::npos; }))
		<< tmux.Capture();
}

// A job started in the background may neither set the terminal's modes nor read it (the terminal
// would stop it): it says so, draws all the same, leaves the modes as they are, and a signal
// ends it.
TEST(Terminal, AJobInTheBackgroundDrawsWithoutTakingTheTerminal)
{
	Tmux tmux;
	if (!tmux.Available())
		GTEST_SKIP() << "tmux is not installed";
	TemporaryDirectory directory;
	tmux.Type(BevelkLine(directory, "--terminal") + " &");
	ASSERT_TRUE(tmux.WaitFor([&] { return ShowsLitCells(tmux.Capture(true), false); }))
		<< tmux.Capture(true);
	tmux.Type("kill %1");
	ASSERT_TRUE(tmux.WaitFor([&] { return tmux.Show("alternate_on") == "0"; })) << tmux.Capture();
	EXPECT_NE(tmux.Capture().find("started in the background"), std::string::npos)
		<< tmux.Capture();
	EXPECT_EQ(tmux.Capture().find("Stopped"), std::string::npos) << tmux.Capture();
	tmux.Type("stty -a | tr ' ' '\\n' | grep -x -e icanon -e echo | tr '\\n' ,; echo");
	EXPECT_TRUE(tmux.WaitFor([&] {
		return tmux.Capture().find("icanon,echo,") != std::string::npos;
	})) << tmux.Capture();
}

// Run by a script in a terminal of its own, under timeout, which may leave it in a process group
// that does not own the terminal: timeout's SIGTERM ends the run on time.
TEST(Terminal, UnderScriptAndTimeoutTheRunEndsOnTime)
{
	Tmux tmux;
	if (!tmux.Available())
		GTEST_SKIP() << "tmux is not installed";
	TemporaryDirectory directory;
	tmux.Type("s=$SECONDS; script -qc 'timeout 5 " + BevelkLine(directory, "--terminal")
		+ "' /dev/null; echo TOOK=$((SECONDS - s))s");
	const std::regex took("TOOK=(\\d+)s");
	std::smatch match;
	std::string pane;
	ASSERT_TRUE(tmux.WaitFor([&] {
		pane = tmux.Capture();
		return std::regex_search(pane, match, took);
	})) << pane;
	EXPECT_LE(std::stoi(match[1]), 7) << pane;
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
		{"TERM=vt100", "-u COLORTERM TERM=vt100", "--terminal",
			{"the terminal cannot show colours (TERM=vt100)"}},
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

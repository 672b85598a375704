#include "RunningApp.h"
#include "TerminalModel.h"

#include <app/AppDefs.h>
#include <app/Application.h>
#include <display/Display.h>
#include <display/DisplayServer.h>
#include <display/terminal/TerminalEncoder.h>
#include <interface/View.h>
#include <interface/Window.h>
#include <kernel/OS.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <utmp.h>

namespace {

// Gives an empty string when either marker is missing. Fed to ShowsOnly, that leaves the cells in
// the default colour, so a lost marker fails the colour check and does not slip through.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
	const size_t start = text.find(from);
	const size_t end = text.find(to, start == std::string::npos ? 0 : start);
	if (start == std::string::npos || end == std::string::npos)
		return "";
	return text.substr(start + from.size(), end - start - from.size());
}

// A child process on a pseudo terminal of 20 x 6 cells. `child` runs there and its result is
// the exit status; `onOutput` sees everything written so far and may answer through the
// terminal (type keys, resize it). Returns what the child wrote and how it ended.
struct Ending {
	std::string output;
	int status = 0;
	// Covers the local and the input flags, both compared with those read before the fork.
	bool lflagRestored = false;
};

Ending InTerminal(const std::function<int()>& child,
	std::function<void(const std::string& output, int terminal)> onOutput = {})
{
	Ending run;
	int terminal = -1, replica = -1;
	// winsize takes the rows first: 6 rows of 20 columns.
	winsize size = {6, 20, 0, 0};
	if (openpty(&terminal, &replica, nullptr, nullptr, &size) != 0) {
		ADD_FAILURE() << "openpty failed";
		return run;
	}
	// Taken before the child can change it.
	termios before;
	tcgetattr(terminal, &before);
	const pid_t pid = fork();
	if (pid == 0) {
		close(terminal);
		// Makes the replica the controlling terminal and the child's stdin, stdout and stderr, so
		// the display finds a real terminal there.
		if (login_tty(replica) != 0)
			_exit(11);
		// A terminal with 24-bit colour, unless the child says otherwise.
		setenv("TERM", "xterm-256color", 1);
		setenv("COLORTERM", "truecolor", 1);
		// std::exit and not _exit, so that exit handlers and static destructors run in the child
		// as in a normal program.
		std::exit(child());
	}
	// The parent must not keep the replica open, or reading would not end when the child exits.
	close(replica);
	if (pid < 0) {
		ADD_FAILURE() << "fork failed";
		close(terminal);
		return run;
	}
	for (;;) {
		pollfd wait = {terminal, POLLIN, 0};
		// The 20 s limit applies to each wait for output, not to the whole run. The child is
		// killed on a timeout so that waitpid below cannot hang.
		if (poll(&wait, 1, 20000) <= 0) {
			ADD_FAILURE() << "the child wrote nothing for 20 s";
			kill(pid, SIGKILL);
			break;
		}
		char buffer[4096];
		const ssize_t count = read(terminal, buffer, sizeof(buffer));
		if (count <= 0)
			break;  // the child closed the terminal
		// The output is collected because a marker may be split between two reads; the callback
		// gets all of it each time.
		run.output.append(buffer, size_t(count));
		if (onOutput)
			onOutput(run.output, terminal);
	}
	waitpid(pid, &run.status, 0);
	termios after;
	// The terminal side is still open, so the settings the child left behind can be read after its
	// end.
	tcgetattr(terminal, &after);
	run.lflagRestored = after.c_lflag == before.c_lflag && after.c_iflag == before.c_iflag;
	close(terminal);
	return run;
}

// In the child: a full-terminal window in one colour, its first frame presented.
struct Screen {
	// Optional so that the application starts in Open, which runs in the child after the fork.
	std::optional<RunningApp> running;
	BWindow* window = nullptr;
	BView* view = nullptr;

	bool Open(uint32 colour = 0x0a141e)
	{
		DisplayOptions options;
		options.kind = DisplayOptions::Kind::terminal;
		running.emplace(options);
		if (running->App() == nullptr)
			return false;
		window = new BWindow(BRect(0, 0, 9, 9), "terminal", B_NO_BORDER_WINDOW_LOOK,
			B_NORMAL_WINDOW_FEEL, 0);
		view = new BView(BRect(0, 0, 9, 9), "fill", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		view->SetViewColor(uint8(colour >> 16), uint8(colour >> 8), uint8(colour));
		window->AddChild(view);
		window->Show();
		DisplayServer::Get().WaitUntilIdle();
		return true;
	}

	// Writes straight to the descriptor, past any stdio buffer, so the marker lands at this point
	// of the output. The odd cast silences the warning about an unused result.
	void Mark(const char* marker) { (void)!write(STDOUT_FILENO, marker, std::strlen(marker)); }

	int Close()
	{
		// Quit needs the window locked. The window goes before the application, and `window` must
		// not be used afterwards.
		window->Lock();
		window->Quit();
		running.reset();
		return 0;
	}
};

TEST(TerminalTest, WithoutATerminalOpeningFails)
{
	// Forked so that only the child's stdout is redirected. It leaves through _exit, which keeps
	// the copied test runner from doing its own exit work, and 0 means the opening failed with the
	// expected message.
	const pid_t pid = fork();
	if (pid == 0) {
		// stdout to a pipe: not a terminal.
		int fds[2];
		if (pipe(fds) != 0)
			_exit(2);
		dup2(fds[1], STDOUT_FILENO);
		DisplayOptions options;
		options.kind = DisplayOptions::Kind::terminal;
		std::string error;
		const bool failed = OpenDisplay(options, &error) != B_OK;
		_exit(failed && error.find("not a terminal") != std::string::npos ? 0 : 1);
	}
	int status = 0;
	waitpid(pid, &status, 0);
	EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// What a terminal shows after `bytes`, if every cell shows `colour` (24-bit, or as the
// model keeps palette entries); else the first cell that does not and what it shows.
std::string ShowsOnly(const std::string& bytes, int32 columns, int32 rows, uint32 colour)
{
	// The model starts in the default colour, so a cell that was never written is reported as
	// well. Errors come first because cells after unknown input mean little.
	TerminalModel model(columns, rows);
	model.Feed(bytes);
	if (!model.Errors().empty())
		return model.Errors();
	for (int32 row = 0; row < rows; row++)
		for (int32 column = 0; column < columns; column++)
			if (model.Top(column, row) != colour || model.Bottom(column, row) != colour) {
				char text[96];
				std::snprintf(text, sizeof(text), "cell %d,%d shows %x over %x", column, row,
					model.Top(column, row), model.Bottom(column, row));
				return text;
			}
	return "";
}

TEST(TerminalTest, DrawsTheWindowWritesOnlyChangedCellsAndFollowsResizes)
{
	Ending run = InTerminal(
		[] {
			Screen screen;
			if (!screen.Open())
				return 10;
			screen.Mark("<<first>>");
			// Two pixels in one row change: the upper halves of two cells.
			screen.window->Lock();
			screen.view->SetViewColor(200, 100, 0);
			// A cell is one pixel wide and two high, so y 4 is the upper half of row 2, and x 3 to
			// 4 are two cells. The new view colour applies to this area only until the resize
			// redraws everything.
			screen.view->Invalidate(BRect(3, 4, 4, 4));
			screen.window->Unlock();
			DisplayServer::Get().WaitUntilIdle();
			screen.Mark("<<second>>");
			for (int i = 0; i < 2000; i++) {
				screen.window->Lock();
				// A BRect's width is one less than its pixel count: 30 columns give 29. The loop
				// waits up to 2000 x 10 ms, 20 s, and goes on regardless, leaving the parent's
				// checks to fail.
				const bool followed = screen.window->Bounds().Width() == 29;
				screen.window->Unlock();
				if (followed)
					break;
				snooze(10000);
			}
			DisplayServer::Get().WaitUntilIdle();
			screen.Mark("<<resized>>");
			return screen.Close();
		},
		[resized = false](const std::string& output, int terminal) mutable {
			// The marker stays in the collected output, so without the flag every later read would
			// resize again.
			if (!resized && output.find("<<second>>") != std::string::npos) {
				resized = true;
				winsize bigger = {4, 30, 0, 0};
				ioctl(terminal, TIOCSWINSZ, &bigger);
			}
		});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0);
	// The view colours 10, 20, 30 and 200, 100, 0 as the model keeps them.
	const uint32 colour = 0x0a141e, changed = 0xc86400;
	const std::string first = Between(run.output, "\x1b[?25l", "<<first>>");
	EXPECT_EQ(ShowsOnly(first, 20, 6, colour), "");

	TerminalModel model(20, 6);
	model.Feed(first);
	// Drops the count of the first frame, so that the 2 below covers the update alone. The same
	// model is fed on because the update builds on the cells, cursor and colours already there.
	model.TakeWritten();
	model.Feed(Between(run.output, "<<first>>", "<<second>>"));
	EXPECT_EQ(model.TakeWritten(), 2);
	for (int32 column : {3, 4}) {
		EXPECT_EQ(model.Top(column, 2), changed);
		EXPECT_EQ(model.Bottom(column, 2), colour);
	}
	EXPECT_EQ(model.Top(5, 2), colour);
	EXPECT_EQ(model.Errors(), "");

	// Redrawn whole at the new size, in the view's colour now.
	EXPECT_EQ(ShowsOnly(Between(run.output, "<<second>>", "<<resized>>"), 30, 4, changed), "");
	// Leaving the alternate screen must come after the last marker, that is, during Close.
	EXPECT_NE(run.output.find("\x1b[?1049l", run.output.find("<<resized>>")), std::string::npos);
	EXPECT_TRUE(run.lflagRestored);
}

// The first frame of a window of one colour on a terminal of type `term` with `colourTerm` as
// COLORTERM (null: unset).
std::string FirstFrame(const char* term, const char* colourTerm, uint32 colour)
{
	Ending run = InTerminal([&] {
		setenv("TERM", term, 1);
		if (colourTerm != nullptr)
			setenv("COLORTERM", colourTerm, 1);
		else
			unsetenv("COLORTERM");
		Screen screen;
		if (!screen.Open(colour))
			return 10;
		screen.Mark("<<drawn>>");
		return screen.Close();
	});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
	return Between(run.output, "\x1b[?25l", "<<drawn>>");
}

TEST(TerminalTest, ColoursAre24BitOnlyWhereCOLORTERMSaysSo)
{
	const uint32 palette = TerminalModel::kPalette | TerminalEncoder::PaletteIndex(0x0a141e);
	const struct {
		const char* colourTerm;  // null: unset
		uint32 shown;
	} cases[] = {
		{"truecolor", 0x0a141e},
		{"24bit", 0x0a141e},
		{nullptr, palette},
		{"", palette},
		{"yes", palette},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.colourTerm != nullptr ? c.colourTerm : "unset");
		const std::string frame = FirstFrame("xterm-256color", c.colourTerm, 0x0a141e);
		EXPECT_EQ(ShowsOnly(frame, 20, 6, c.shown), "") << frame;
	}
}

// Without COLORTERM the terminal's terminfo description gives the colours: the 256-colour
// palette, or the nearest of the 16 or the 8 ANSI colours, each in the escapes that such a
// terminal knows.
TEST(TerminalTest, ColoursFollowTheTerminalsDescription)
{
	constexpr uint32 kRed = 0xfa3c3c;
	const struct {
		const char* term;
		uint32 shown;
		bool ansi;  // only the escapes of the 16 colours: no palette index, no 24-bit colour
	} cases[] = {
		{"xterm-256color", TerminalModel::kPalette | TerminalEncoder::PaletteIndex(kRed), false},
		{"xterm-16color", TerminalModel::kPalette | 9, true},  // bright red
		{"xterm", TerminalModel::kPalette | 1, true},          // red
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.term);
		const std::string frame = FirstFrame(c.term, nullptr, kRed);
		EXPECT_EQ(ShowsOnly(frame, 20, 6, c.shown), "") << frame;
		if (c.ansi) {
			EXPECT_EQ(frame.find("8;5;"), std::string::npos) << frame;
			EXPECT_EQ(frame.find("8;2;"), std::string::npos) << frame;
		}
	}
}

TEST(TerminalTest, ATerminalThatCannotShowColoursIsRefused)
{
	const struct {
		const char* term;  // null: unset
		const char* told;
	} cases[] = {
		{nullptr, "the terminal cannot show colours (TERM is not set)"},
		{"", "the terminal cannot show colours (TERM is not set)"},
		{"dumb", "the terminal cannot show colours (TERM=dumb)"},
		{"vt100", "the terminal cannot show colours (TERM=vt100)"},
		{"xterm-mono", "the terminal cannot show colours (TERM=xterm-mono)"},
		{"no-such-terminal",
			"the terminal cannot show colours (TERM=no-such-terminal is not in the terminal "
			"database)"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.term != nullptr ? c.term : "unset");
		Ending run = InTerminal([&c] {
			if (c.term != nullptr)
				setenv("TERM", c.term, 1);
			else
				unsetenv("TERM");
			unsetenv("COLORTERM");
			DisplayOptions options;
			options.kind = DisplayOptions::Kind::terminal;
			std::string error;
			if (OpenDisplay(options, &error) == B_OK)
				return 10;
			const std::string told = "<<" + error + ">>";
			(void)!write(STDOUT_FILENO, told.data(), told.size());
			return 0;
		});
		EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
		EXPECT_EQ(run.output, std::string("<<") + c.told + ">>");
	}
}

// None of the endings calls Screen::Close, and neither std::exit nor a signal unwinds the stack to
// destroy `screen`. The restoring has to work without that orderly way out.
TEST(TerminalTest, TheTerminalIsRestoredOnEveryWayOut)
{
	struct Case {
		const char* what;
		std::function<void()> end;
		int signal;  // 0: exits
	};
	const Case cases[] = {
		{"exit", [] { std::exit(0); }, 0},
		{"SIGINT", [] { raise(SIGINT); }, SIGINT},
		{"SIGTERM", [] { raise(SIGTERM); }, SIGTERM},
		{"SIGHUP", [] { raise(SIGHUP); }, SIGHUP},
		// Thrown on a thread of its own: nothing there catches it, as nothing would in the host.
		{"exception", [] { std::thread([] { throw std::runtime_error("uncaught"); }).join(); },
			SIGABRT},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		Ending run = InTerminal([&c] {
			Screen screen;
			if (!screen.Open())
				return 10;
			c.end();
			// Reached only if the ending let the process go on; 11 then fails the status check.
			return 11;
		});
		if (c.signal == 0)
			EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
		else
			EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << run.status;
		// The first entry is compared with the last exit from the alternate screen, so the
		// terminal must end up outside it. For the signal cases the process must also still die of
		// that signal, not exit with a code.
		const size_t entered = run.output.find("\x1b[?1049h");
		const size_t left = run.output.rfind("\x1b[?1049l");
		ASSERT_NE(entered, std::string::npos);
		ASSERT_NE(left, std::string::npos);
		EXPECT_LT(entered, left);
		EXPECT_NE(run.output.find("\x1b[?25h", entered), std::string::npos);
		EXPECT_TRUE(run.lflagRestored);
	}
}

TEST(TerminalTest, TypedKeysReachTheWindow)
{
	Ending run = InTerminal(
		[] {
			class Keys : public BWindow {
			public:
				Keys()
					: BWindow(BRect(0, 0, 9, 9), "keys", B_NO_BORDER_WINDOW_LOOK,
						B_NORMAL_WINDOW_FEEL, 0)
				{
				}
				void MessageReceived(BMessage* message) override
				{
					const char* bytes = nullptr;
					int32 modifiers = 0;
					if (message->what == B_KEY_DOWN
						&& message->FindString("bytes", &bytes) == B_OK) {
						message->FindInt32("modifiers", &modifiers);
						// Shown in hex: the terminal would turn a newline into two bytes.
						for (const char* byte = bytes; *byte != 0; byte++) {
							char hex[4];
							std::snprintf(hex, sizeof(hex), "%02x", uint8(*byte));
							seen += hex;
						}
						seen += (modifiers & B_CONTROL_KEY) ? "^|" : "|";
						// The four expected keys make "78|1e|61^|0a|", which is 13 characters: two
						// hex digits and a bar for each, plus the mark for Control. Reaching that
						// length prints the text and quits the application.
						if (seen.size() >= 13) {
							(void)!write(STDOUT_FILENO, ("<<" + seen + ">>").c_str(),
								seen.size() + 4);
							be_app->PostMessage(B_QUIT_REQUESTED);
						}
					}
				}
				std::string seen;
			};
			DisplayOptions options;
			options.kind = DisplayOptions::Kind::terminal;
			std::string error;
			if (OpenDisplay(options, &error) != B_OK)
				return 10;
			BApplication app("application/x-vnd.bevelk-terminal-keys");
			auto* window = new Keys;
			window->Show();
			(void)!write(STDOUT_FILENO, "<<ready>>", 9);
			app.Run();
			return 0;
		},
		[typed = false](const std::string& output, int terminal) mutable {
			if (!typed && output.find("<<ready>>") != std::string::npos) {
				// Six bytes for four keys: x, the three-byte sequence of the up arrow, Control-A
				// and Return. They should arrive as 78, 1e (the up arrow), 61 with Control held,
				// and 0a. The flag keeps later output from typing them again.
				typed = true;
				(void)!write(terminal, "x\x1b[A\x01\r", 6);
			}
		});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0);
	EXPECT_NE(run.output.find("<<78|1e|61^|0a|>>"), std::string::npos) << run.output;
}

}  // namespace

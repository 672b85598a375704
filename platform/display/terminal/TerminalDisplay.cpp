#include <display/terminal/TerminalDisplay.h>

#include <app/InputDefs.h>
#include <display/WindowSurface.h>
#include <display/terminal/TerminfoColours.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the handlers need to put the terminal back; they may run at any moment, so plain data.
termios savedMode;
termios rawMode;
int output = -1;  // the terminal, opened anew so that its writes, and only ours, never block
// Lock-free atomics, safe in a handler, and taken by whichever of the ways out comes first.
std::atomic<bool> screenTaken = false;  // the alternate screen shows, the cursor hidden
std::atomic<bool> modesTaken = false;   // the terminal is in raw mode
volatile sig_atomic_t sizeChanged = 0;
std::atomic<bool> resumed = false;  // continued after a stop: the terminal is to be taken again
int wakeRead = -1;
int wakeWrite = -1;
std::terminate_handler previousTerminate = nullptr;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kRestoreWaitMs = 200;

void WakeMain()
{
	const char byte = 0;
	(void)!write(wakeWrite, &byte, 1);
}

// Async-signal-safe, and waits only a moment: the terminal gets a little time to take the
// bytes that give the screen back, and the modes change at once rather than after output nobody
// may read.
void Restore()
{
	if (screenTaken.exchange(false)) {
		pollfd writable = {output, POLLOUT, 0};
		if (poll(&writable, 1, kRestoreWaitMs) > 0)
			(void)!write(output, kLeave, sizeof(kLeave) - 1);
	}
	if (modesTaken.exchange(false)) {
		tcflush(output, TCIFLUSH);
		tcsetattr(output, TCSANOW, &savedMode);
	}
}

void RestoreAndRaise(int signal)
{
	Restore();
	std::signal(signal, SIG_DFL);
	raise(signal);
}

// Ctrl-Z: the shell gets its terminal back as on exit while the run is stopped; once continued,
// the main thread takes it again.
void Suspend(int)
{
	const int savedErrno = errno;
	Restore();
	std::signal(SIGTSTP, SIG_DFL);
	sigset_t only;
	sigemptyset(&only);
	sigaddset(&only, SIGTSTP);
	pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
	raise(SIGTSTP);
	// Continued.
	struct sigaction action = {};
	action.sa_handler = Suspend;
	action.sa_flags = SA_RESTART;
	sigaction(SIGTSTP, &action, nullptr);
	resumed = true;
	WakeMain();
	errno = savedErrno;
}

// Whether this process may set the terminal's modes and read it: a process group in the
// background that does either is stopped by the terminal (SIGTTOU, SIGTTIN).
bool InForeground()
{
	// A terminal that is not this process's controlling one has no jobs to mind.
	const pid_t group = tcgetpgrp(output);
	return group < 0 || group == getpgrp();
}

// The colours the terminal's description gives it, or an error. Terminals that take 24-bit
// colours say so in COLORTERM.
std::optional<TerminalEncoder::Colours> ColoursOf(const char* type, std::string* error)
{
	const char* depth = getenv("COLORTERM");
	if (depth != nullptr
		&& (strcasecmp(depth, "truecolor") == 0 || strcasecmp(depth, "24bit") == 0))
		return TerminalEncoder::Colours::direct;
	const std::optional<int> count = TerminfoColours(type, STDOUT_FILENO);
	if (!count) {
		*error = std::string("the terminal cannot show colours (TERM=") + type
			+ " is not in the terminal database)";
		return std::nullopt;
	}
	if (*count >= 256)
		return TerminalEncoder::Colours::palette;
	if (*count >= 16)
		return TerminalEncoder::Colours::ansi16;
	if (*count >= 8)
		return TerminalEncoder::Colours::ansi8;
	*error = std::string("the terminal cannot show colours (TERM=") + type + ")";
	return std::nullopt;
}

void NoteResize(int)
{
	sizeChanged = 1;
	WakeMain();
}

void RestoreAndTerminate()
{
	Restore();
	if (previousTerminate != nullptr)
		previousTerminate();
	std::abort();
}

// The byte KeyDown gets for an escape sequence's final part ("[A" for the up arrow...).
char SequenceByte(const std::string& sequence)
{
	static const struct {
		const char* sequence;
		char byte;
	} table[] = {
		{"[A", B_UP_ARROW},
		{"[B", B_DOWN_ARROW},
		{"[C", B_RIGHT_ARROW},
		{"[D", B_LEFT_ARROW},
		{"OA", B_UP_ARROW},
		{"OB", B_DOWN_ARROW},
		{"OC", B_RIGHT_ARROW},
		{"OD", B_LEFT_ARROW},
		{"[H", B_HOME},
		{"[F", B_END},
		{"OH", B_HOME},
		{"OF", B_END},
		{"[1~", B_HOME},
		{"[4~", B_END},
		{"[2~", B_INSERT},
		{"[3~", B_DELETE},
		{"[5~", B_PAGE_UP},
		{"[6~", B_PAGE_DOWN},
	};
	for (const auto& entry : table) {
		if (sequence == entry.sequence)
			return entry.byte;
	}
	return 0;
}

}  // namespace

std::unique_ptr<TerminalDisplay> TerminalDisplay::Open(std::string* error)
{
	if (!isatty(STDOUT_FILENO)) {
		*error = "standard output is not a terminal";
		return nullptr;
	}
	const char* type = getenv("TERM");
	if (type == nullptr || type[0] == '\0') {
		*error = "the terminal cannot show colours (TERM is not set)";
		return nullptr;
	}
	if (std::strcmp(type, "dumb") == 0) {
		*error = "the terminal cannot show colours (TERM=dumb)";
		return nullptr;
	}
	const std::optional<TerminalEncoder::Colours> colours = ColoursOf(type, error);
	if (!colours)
		return nullptr;
	if (tcgetattr(STDOUT_FILENO, &savedMode) != 0) {
		*error = std::string("cannot read the terminal's mode: ") + std::strerror(errno);
		return nullptr;
	}
	// A description of its own: the shell's stays blocking, as the shell expects it.
	output = open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
	int wake[2];
	if (output < 0 || pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
		*error = std::string("cannot open the terminal display: ") + std::strerror(errno);
		if (output >= 0)
			close(output);
		output = -1;
		return nullptr;
	}
	wakeRead = wake[0];
	wakeWrite = wake[1];
	std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(*colours));

	// Raw input, but Ctrl-C still interrupts and Ctrl-Z suspends, as users expect.
	rawMode = savedMode;
	cfmakeraw(&rawMode);
	rawMode.c_lflag |= ISIG;
	rawMode.c_oflag |= OPOST;
	std::atexit(Restore);
	previousTerminate = std::set_terminate(RestoreAndTerminate);
	for (int signal : kSignals) {
		struct sigaction action = {};
		action.sa_handler = RestoreAndRaise;
		sigaction(signal, &action, nullptr);
	}
	struct sigaction resize = {};
	resize.sa_handler = NoteResize;
	resize.sa_flags = SA_RESTART;
	sigaction(SIGWINCH, &resize, nullptr);
	struct sigaction suspend = {};
	suspend.sa_handler = Suspend;
	suspend.sa_flags = SA_RESTART;
	sigaction(SIGTSTP, &suspend, nullptr);
	if (!InForeground())
		fputs("bevelk: started in the background, so the terminal's modes stay as they are and "
			  "no key ends the run: end it with a signal\n",
			stderr);
	display->Take();
	return display;
}

TerminalDisplay::~TerminalDisplay()
{
	Restore();
}

void TerminalDisplay::Take()
{
	// Only the foreground may change the modes and read keys; the background draws all the same.
	input = -1;
	if (InForeground()) {
		modesTaken = true;
		tcsetattr(output, TCSANOW, &rawMode);
		input = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;
	}
	screenTaken = true;
	// Before any frame: nothing else is on its way.
	frame.assign(kEnter, sizeof(kEnter) - 1);
	sent = 0;
	encoder.Forget();
	Drain();
	ReadSize();
}

void TerminalDisplay::ReadSize()
{
	winsize size = {};
	ioctl(STDOUT_FILENO, TIOCGWINSZ, &size);
	std::lock_guard<std::mutex> lock(sizeMutex);
	columns = size.ws_col > 0 ? size.ws_col : 80;
	rows = size.ws_row > 0 ? size.ws_row : 24;
}

void TerminalDisplay::GetScreenSize(int32* width, int32* height)
{
	std::lock_guard<std::mutex> lock(sizeMutex);
	*width = columns;
	*height = rows * 2;
}

void TerminalDisplay::Wake()
{
	WakeMain();
}

void TerminalDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	if (!failure.empty())
		return;
	// The output too while a frame is on its way, so that what remains of it goes out.
	const bool sending = sent < frame.size();
	pollfd fds[3] = {{wakeRead, POLLIN, 0}, {output, short(sending ? POLLOUT : 0), 0},
		{input, POLLIN, 0}};
	if (poll(fds, input >= 0 ? 3 : 2, -1) < 0 && errno != EINTR)
		return;
	char drain[64];
	while (read(wakeRead, drain, sizeof(drain)) > 0) {
	}
	if ((fds[1].revents & (POLLHUP | POLLERR)) != 0)
		return Lost();
	if (input >= 0 && (fds[2].revents & POLLIN) != 0)
		ReadKeys(events);
	if (input >= 0 && (fds[2].revents & (POLLHUP | POLLERR)) != 0)
		return Lost();
	if (resumed.exchange(false)) {
		Take();
		sizeChanged = 1;
	}
	if (sizeChanged) {
		sizeChanged = 0;
		ReadSize();
		encoder.Forget();
		if (shown != nullptr) {
			InputEvent event;
			event.type = InputEvent::Type::resized;
			event.surface = shown->shared_from_this();
			GetScreenSize(&event.width, &event.height);
			events->push_back(std::move(event));
		}
	}
}

void TerminalDisplay::ReadKeys(std::vector<InputEvent>* events)
{
	char buffer[256];
	const ssize_t count = read(input, buffer, sizeof(buffer));
	// The end of the input, or an error other than a signal's: the terminal is gone.
	if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN))
		return Lost();
	if (count < 0)
		return;
	auto key = [events](std::string bytes, uint32 modifiers) {
		InputEvent event;
		event.type = InputEvent::Type::keyDown;
		event.bytes = std::move(bytes);
		event.modifiers = modifiers;
		event.rawChar = uint8(event.bytes[0]);
		events->push_back(event);
		event.type = InputEvent::Type::keyUp;
		events->push_back(std::move(event));
	};
	for (ssize_t i = 0; i < count;) {
		const uint8 byte = uint8(buffer[i]);
		if (byte == 0x1b) {
			// An escape sequence: "[" or "O", parameters, then a final letter or "~".
			ssize_t end = i + 1;
			if (end < count && (buffer[end] == '[' || buffer[end] == 'O')) {
				end++;
				while (end < count && (std::isdigit(uint8(buffer[end])) || buffer[end] == ';'))
					end++;
				if (end < count)
					end++;
			}
			const char mapped = SequenceByte(std::string(buffer + i + 1, size_t(end - i - 1)));
			key(std::string(1, mapped != 0 ? mapped : char(B_ESCAPE)), 0);
			i = mapped != 0 ? end : i + 1;
		} else if (byte == '\r' || byte == '\n') {
			key(std::string(1, char(B_ENTER)), 0);
			i++;
		} else if (byte == 0x7f) {
			key(std::string(1, char(B_BACKSPACE)), 0);
			i++;
		} else if (byte < 0x20 && byte != B_TAB && byte != B_BACKSPACE) {
			key(std::string(1, char('a' + byte - 1)), B_CONTROL_KEY | B_COMMAND_KEY);
			i++;
		} else {
			// One key per UTF-8 character.
			ssize_t end = i + 1;
			while (end < count && (uint8(buffer[end]) & 0xc0) == 0x80)
				end++;
			key(std::string(buffer + i, size_t(end - i)), 0);
			i = end;
		}
	}
}

void TerminalDisplay::Update(WindowSurface& surface)
{
	std::shared_ptr<FrameBuffer> buffer;
	bool takes;
	{
		std::lock_guard<std::mutex> lock(surface.mutex);
		surface.changed = false;
		takes = TakesTerminal(surface);
		buffer = surface.buffer;
	}
	auto* memory = dynamic_cast<MemoryFrameBuffer*>(buffer.get());
	// While the last frame is on its way, the damage waits: a slow terminal gets fewer frames,
	// never a backlog.
	if (memory == nullptr || !Drain())
		return;
	int32 width, height;
	GetScreenSize(&width, &height);
	// Not yet at the terminal's new size: wait for the window's frame.
	if (takes && (memory->Width() != width || memory->Height() != height))
		return;
	frame.clear();
	sent = 0;
	memory->ShowUnshown([&](const uint32* pixels, int32, int32, const Damage& damage) {
		if (takes && !damage.IsEmpty())
			encoder.Encode(pixels, width, height, damage.Bounds(), &frame);
		return true;
	});
	Drain();
}

bool TerminalDisplay::TakesTerminal(WindowSurface& surface)
{
	if (!surface.shown) {
		if (shown == &surface)
			shown = nullptr;
		return false;
	}
	// The terminal shows the topmost window.
	if (shown != &surface) {
		if (shown != nullptr && shownOrder > surface.order)
			return false;
		shown = &surface;
		encoder.Forget();
	}
	shownOrder = surface.order;
	return true;
}

bool TerminalDisplay::Drain()
{
	while (sent < frame.size() && failure.empty()) {
		const ssize_t wrote = write(output, frame.data() + sent, frame.size() - sent);
		if (wrote > 0)
			sent += size_t(wrote);
		else if (wrote < 0 && errno == EAGAIN)
			return false;
		else if (wrote < 0 && errno != EINTR)
			Lost();
	}
	return failure.empty();
}

void TerminalDisplay::Lost()
{
	failure = "the terminal went away";
}

void TerminalDisplay::Remove(WindowSurface& surface)
{
	if (shown == &surface) {
		shown = nullptr;
		encoder.Forget();
	}
}

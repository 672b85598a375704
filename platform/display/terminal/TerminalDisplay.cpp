#include <display/terminal/TerminalDisplay.h>

#include <app/InputDefs.h>
#include <display/WindowSurface.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// What the handlers need to put the terminal back; they may run at any moment, so plain data.
termios savedMode;
volatile sig_atomic_t modeChanged = 0;
volatile sig_atomic_t sizeChanged = 0;
int wakeRead = -1;
int wakeWrite = -1;
std::terminate_handler previousTerminate = nullptr;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Async-signal-safe: write and tcsetattr only.
void Restore()
{
	if (!modeChanged)
		return;
	modeChanged = 0;
	(void)!write(STDOUT_FILENO, kLeave, sizeof(kLeave) - 1);
	tcsetattr(STDOUT_FILENO, TCSAFLUSH, &savedMode);
}

void RestoreAndRaise(int signal)
{
	Restore();
	std::signal(signal, SIG_DFL);
	raise(signal);
}

void NoteResize(int)
{
	sizeChanged = 1;
	const char byte = 0;
	(void)!write(wakeWrite, &byte, 1);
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
	if (tcgetattr(STDOUT_FILENO, &savedMode) != 0) {
		*error = std::string("cannot read the terminal's mode: ") + std::strerror(errno);
		return nullptr;
	}
	int wake[2];
	if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
		*error = std::string("cannot open the terminal display: ") + std::strerror(errno);
		return nullptr;
	}
	wakeRead = wake[0];
	wakeWrite = wake[1];
	// Terminals that take 24-bit colours say so in COLORTERM; every other gets the palette.
	const char* depth = getenv("COLORTERM");
	const bool direct = depth != nullptr
		&& (strcasecmp(depth, "truecolor") == 0 || strcasecmp(depth, "24bit") == 0);
	std::unique_ptr<TerminalDisplay> display(new TerminalDisplay(
		direct ? TerminalEncoder::Colours::direct : TerminalEncoder::Colours::palette));
	display->input = isatty(STDIN_FILENO) ? STDIN_FILENO : -1;

	// Raw input, but Ctrl-C still interrupts as users expect.
	termios raw = savedMode;
	cfmakeraw(&raw);
	raw.c_lflag |= ISIG;
	raw.c_oflag |= OPOST;
	modeChanged = 1;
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
	tcsetattr(STDOUT_FILENO, TCSAFLUSH, &raw);
	(void)!write(STDOUT_FILENO, kEnter, sizeof(kEnter) - 1);
	display->ReadSize();
	return display;
}

TerminalDisplay::~TerminalDisplay()
{
	Restore();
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
	const char byte = 0;
	(void)!write(wakeWrite, &byte, 1);
}

void TerminalDisplay::WaitForInput(std::vector<InputEvent>* events)
{
	pollfd fds[2] = {{wakeRead, POLLIN, 0}, {input, POLLIN, 0}};
	if (poll(fds, input >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
		return;
	char drain[64];
	while (read(wakeRead, drain, sizeof(drain)) > 0) {
	}
	if (input >= 0 && (fds[1].revents & POLLIN) != 0)
		ReadKeys(events);
	if (input >= 0 && (fds[1].revents & (POLLHUP | POLLERR)) != 0)
		input = -1;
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
	if (count <= 0)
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
	if (memory == nullptr)
		return;
	int32 width, height;
	GetScreenSize(&width, &height);
	// Not yet at the terminal's new size: wait for the window's frame.
	if (takes && (memory->Width() != width || memory->Height() != height))
		return;
	frame.clear();
	memory->ShowUnshown([&](const uint32* pixels, int32, int32, const Damage& damage) {
		if (takes && !damage.IsEmpty())
			encoder.Encode(pixels, width, height, damage.Bounds(), &frame);
		return true;
	});
	WriteFrame();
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

void TerminalDisplay::WriteFrame()
{
	// One write for the frame; a full terminal buffer only splits it.
	for (size_t done = 0; done < frame.size();) {
		const ssize_t wrote = write(STDOUT_FILENO, frame.data() + done, frame.size() - done);
		if (wrote < 0 && errno != EINTR && errno != EAGAIN)
			break;
		done += size_t(std::max<ssize_t>(wrote, 0));
	}
}

void TerminalDisplay::Remove(WindowSurface& surface)
{
	if (shown == &surface) {
		shown = nullptr;
		encoder.Forget();
	}
}

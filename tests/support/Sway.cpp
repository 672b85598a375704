/*
 * Runs a private headless sway for a test and drives it through helper programs and shell
 * commands. The constructor starts the compositor, waits for its sockets, points the session's
 * variables at them, then adds a keyboard and a pointer; a failure on the way is left in
 * `problem`. Later calls inherit those variables, send commands with swaymsg, wtype or the
 * pointer's pipes, and poll with WaitFor until the effect can be seen. Kill ends the children in
 * order, and the destructor then restores the variables and removes the directory.
 */
#include "Sway.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

// Makes one shell word of any text: a quote inside closes the string, adds an escaped quote and
// opens it again, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text)
{
	std::string quoted = "'";
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	return quoted + "'";
}

// The first entry of `directory` whose name starts with `prefix` and is a socket.
std::string FindSocket(const std::string& directory, const std::string& prefix)
{
	// With an error code a missing directory gives an empty name instead of an exception. The
	// socket test passes over the lock file that lies beside a Wayland socket under the same
	// prefix.
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
		const std::string name = entry.path().filename();
		if (name.rfind(prefix, 0) == 0 && entry.is_socket(error))
			return name;
	}
	return "";
}

}  // namespace

int Sway::Picture::Brighter(uint32_t level) const
{
	int count = 0;
	// A pixel counts by its strongest channel, and the comparison adds 0 or 1: 0x105000 has 0x50
	// as its strongest, so it is not brighter than 0x50 but is brighter than 0x4f.
	for (uint32_t pixel : pixels)
		count += std::max({pixel >> 16 & 0xff, pixel >> 8 & 0xff, pixel & 0xff}) > level;
	return count;
}

int Sway::Picture::Lit() const
{
	// sway's own background, where no client draws, is a grey of 0x40.
	return Brighter(0x50);
}

Sway::Sway(int width, int height)
{
	if (std::system("command -v sway grim wtype swaymsg jq >/dev/null 2>&1") != 0) {
		problem = "sway, grim, wtype, swaymsg or jq is not installed (scripts/install-deps --test)";
		return;
	}
	char pattern[] = "/tmp/bevelk-sway-XXXXXX";
	if (mkdtemp(pattern) == nullptr) {
		problem = "cannot make a temporary directory";
		return;
	}
	directory = pattern;
	runtime = directory + "/runtime";
	const bool root = geteuid() == 0;
	std::filesystem::create_directory(runtime);
	// The compositor's user reads its configuration and owns its runtime directory.
	std::filesystem::permissions(directory, std::filesystem::perms(0755));
	std::filesystem::permissions(runtime, std::filesystem::perms(0700));
	// When root runs the test, sway runs as nobody and must own the directory it makes its sockets
	// in.
	if (root && chown(runtime.c_str(), kNobody, kNobody) != 0) {
		problem = "cannot hand the runtime directory to nobody";
		return;
	}
	firstWidth = width;
	const std::string config = directory + "/config";
	{
		std::ofstream file(config);
		file << "output HEADLESS-1 mode " << width << "x" << height << " position 0 0\n"
			 << "default_border normal\ndefault_floating_border normal\nxwayland disable\n"
			 << "focus_follows_mouse no\n";
	}
	std::filesystem::permissions(config, std::filesystem::perms(0644));

	const std::string log = directory + "/sway.log";
	std::vector<std::string> command = {"sway", "-c", config};
	if (root)
		command.insert(command.begin(),
			{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
	// Start clears the environment, so whatever sway needs stands here: a backend without a
	// screen, rendering in software, and leave to start with no input devices.
	pid = Compositor::Start(command,
		{"HOME=" + directory, "XDG_RUNTIME_DIR=" + runtime, "WLR_BACKENDS=headless",
			"WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
		log);
	if (pid < 0) {
		problem = "cannot start sway";
		return;
	}
	std::string wayland, ipc;
	const bool started = WaitFor(
		[&] {
			int status;
			// An early exit also ends the wait; pid becomes -1, which the check below tells apart
			// from a start, and Kill has no child left to signal.
			if (waitpid(pid, &status, WNOHANG) == pid) {
				pid = -1;
				return true;
			}
			wayland = FindSocket(runtime, "wayland-");
			ipc = FindSocket(runtime, "sway-ipc.");
			return !wayland.empty() && !ipc.empty();
		},
		30);
	if (!started || pid < 0) {
		problem = Compositor::Failed("sway did not start", log);
		if (pid > 0)
			Kill();
		return;
	}
	// Must come before the helpers are forked and the first swaymsg or grim runs, since they find
	// the compositor through these variables.
	session = std::make_unique<Compositor::Session>(
		std::vector<std::pair<std::string, std::string>>{{"WAYLAND_DISPLAY", wayland},
			{"XDG_RUNTIME_DIR", runtime}, {"SWAYSOCK", runtime + "/" + ipc}});

	// The output at its size, and a keyboard on the seat.
	keyboard = fork();
	if (keyboard == 0) {
		// wtype sleeps 2,000,000,000 ms, about 23 days, before it would press the key, so its
		// virtual keyboard stays on the seat until Kill ends it.
		execlp("wtype", "wtype", "-s", "2000000000", "-k", "Escape", (char*)nullptr);
		_exit(127);
	}
	// Seat capabilities are bits, 1 for a pointer and 2 for a keyboard, so 3 means that both have
	// arrived.
	const bool ready = StartPointer(width, height) && WaitFor([&] {
		return Screenshot().width == width
			&& Run("swaymsg -t get_seats | jq '.[0].capabilities'") == "3\n";
	});
	if (!ready) {
		problem = "sway started but its output, keyboard or pointer never came";
		Kill();
	}
}

Sway::~Sway()
{
	// The children end before the directory that holds their sockets and log is removed.
	Kill();
	session.reset();
	if (!directory.empty()) {
		std::error_code error;
		std::filesystem::remove_all(directory, error);
	}
}

bool Sway::StartPointer(int width, int height)
{
	int input[2], answers[2];
	if (pipe(input) != 0)
		return false;
	if (pipe(answers) != 0) {
		close(input[0]);
		close(input[1]);
		return false;
	}
	pointer = fork();
	if (pointer == 0) {
		dup2(input[0], 0);
		dup2(answers[1], 1);
		// The child must not keep the writing end of its own input, or it would never see the end
		// of input when the parent closes its side.
		for (int fd : {input[0], input[1], answers[0], answers[1]})
			close(fd);
		const std::string w = std::to_string(width), h = std::to_string(height);
		execl(VIRTUAL_POINTER, VIRTUAL_POINTER, w.c_str(), h.c_str(), (char*)nullptr);
		_exit(127);
	}
	// With the child's ends closed here, the read below returns instead of hanging if the program
	// dies before it answers.
	close(input[0]);
	close(answers[1]);
	pointerInput = fdopen(input[1], "w");
	pointerAnswers = fdopen(answers[0], "r");
	char line[64];
	return pointer > 0 && std::fgets(line, sizeof(line), pointerAnswers) != nullptr
		&& std::string(line) == "ready\n";
}

bool Sway::Pointer(const std::string& command)
{
	if (pointerInput == nullptr)
		return false;
	// Each command is one line answered by one line. The flush sends it out of the stdio buffer;
	// without it both sides would wait for each other.
	std::fprintf(pointerInput, "%s\n", command.c_str());
	std::fflush(pointerInput);
	char line[64];
	return std::fgets(line, sizeof(line), pointerAnswers) != nullptr && std::string(line) == "ok\n";
}

bool Sway::MovePointer(int x, int y)
{
	return Pointer("move " + std::to_string(x) + " " + std::to_string(y));
}

bool Sway::PressButton()
{
	return Pointer("press");
}

bool Sway::ReleaseButton()
{
	return Pointer("release");
}

void Sway::Kill()
{
	// Its end of input ends the pointer's program.
	for (FILE** file : {&pointerInput, &pointerAnswers}) {
		// Closed files and ended children are reset, so a second Kill, as from the destructor
		// after a failed start, does nothing.
		if (*file != nullptr)
			std::fclose(*file);
		*file = nullptr;
	}
	// The compositor comes last, after the clients that are connected to it.
	for (pid_t* child : {&lock, &pointer, &keyboard, &pid}) {
		// A pid of 0 or -1 must not reach kill(), where it means a whole group of processes.
		if (*child <= 0)
			continue;
		kill(*child, SIGTERM);
		// A paused compositor hears the end once it goes on.
		kill(*child, SIGCONT);
		waitpid(*child, nullptr, 0);
		*child = -1;
	}
}

bool Sway::Close(const std::string& title) const
{
	// The title goes into a pattern anchored at both ends, so "Settings" does not match "Settings
	// 2". Success means that sway took the command, not that the window is gone yet.
	int status = -1;
	Run("swaymsg " + Quoted("[title=\"^" + title + "$\"] kill") + " >/dev/null", &status);
	return status == 0;
}

bool Sway::Lock()
{
	char colour[8];
	std::snprintf(colour, sizeof(colour), "%06x", kLockColour);
	lock = fork();
	if (lock == 0) {
		execlp("swaylock", "swaylock", "--color", colour, "--no-unlock-indicator", (char*)nullptr);
		_exit(127);
	}
	// swaylock gives no answer here, so the lock counts as up once the middle of the screen has
	// its colour; the indicator is off so that it cannot cover that spot.
	return lock > 0 && WaitFor([this] {
		const Picture picture = Screenshot();
		return picture.width > 0
			&& picture.At(picture.width / 2, picture.height / 2) == kLockColour;
	});
}

bool Sway::Unlock()
{
	if (lock <= 0)
		return false;
	// SIGUSR1 asks swaylock to unlock and exit. If it does not end in time, `lock` keeps its pid
	// for Kill.
	kill(lock, SIGUSR1);
	int status = -1;
	const bool ended = WaitFor([&] { return waitpid(lock, &status, WNOHANG) == lock; });
	if (ended)
		lock = -1;
	return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Sway::Pause()
{
	// While stopped, sway answers no request, so a screenshot or swaymsg would block until Resume.
	kill(pid, SIGSTOP);
}

void Sway::Resume()
{
	kill(pid, SIGCONT);
}

bool Sway::WaitFor(const std::function<bool()>& done, int limitSeconds)
{
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
	// The condition is tested at least once, and the limit only between tests, so a call that
	// blocks can outlast it.
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return true;
}

std::string Sway::Run(const std::string& command, int* status) const
{
	std::string output;
	// The shell runs the command, so outside text needs Quoted. If popen fails, `status` is left
	// untouched, which is why callers start it at -1.
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	const int result = pclose(pipe);
	if (status != nullptr)
		*status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
	return output;
}

bool Sway::AddOutput(int width, int height)
{
	int status = -1;
	Run("swaymsg create_output >/dev/null && swaymsg output HEADLESS-2 mode "
			+ std::to_string(width) + "x" + std::to_string(height) + " position "
			+ std::to_string(firstWidth) + " 0 >/dev/null",
		&status);
	// The new output stands right of the first: 640x480 beside a first width of 800 is awaited as
	// "800 640x480".
	return status == 0 && WaitFor([&] {
		return Run("swaymsg -t get_outputs | jq -r '.[] | select(.name == \"HEADLESS-2\") | "
				   "\"\\(.rect.x) \\(.rect.width)x\\(.rect.height)\"'")
			== std::to_string(firstWidth) + " " + std::to_string(width) + "x"
			+ std::to_string(height) + "\n";
	});
}

bool Sway::SetScale(int scale)
{
	int status = -1;
	// The nearest filter repeats pixels instead of blending them, so colours in screenshots stay
	// exact.
	Run("swaymsg output HEADLESS-1 scale " + std::to_string(scale)
			+ " scale_filter nearest >/dev/null",
		&status);
	return status == 0 && WaitFor([&] {
		return Run("swaymsg -t get_outputs | jq -r '.[] | select(.name == \"HEADLESS-1\") | "
				   ".scale'")
			== std::to_string(scale) + "\n";
	});
}

std::vector<Sway::Window> Sway::Windows(const std::string& appId) const
{
	// Adding window_rect to rect gives the place of the content inside sway's borders. The title
	// comes last because it may hold spaces, and sorting by id keeps the order steady.
	const std::string query = "swaymsg -t get_tree | jq -r '.. | objects | select(.app_id? == \""
		+ appId
		+ "\" and .visible) | \"\\(.id) \\(.rect.x + .window_rect.x) \\(.rect.y + .window_rect.y) "
		  "\\(.window_rect.width) \\(.window_rect.height) \\(.fullscreen_mode) \\(.border) "
		  "\\(.name)\"' | sort -n";
	std::vector<Window> windows;
	const std::string text = Run(query);
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(start, end - start);
		start = end + 1;
		long id;
		int fullScreen, consumed = 0;
		char border[16];
		Window window;
		// %n stores where the title begins and is not counted in the result, so 7 is a full match.
		if (std::sscanf(line.c_str(), "%ld %d %d %d %d %d %15s %n", &id, &window.x, &window.y,
				&window.width, &window.height, &fullScreen, border, &consumed)
			< 7)
			continue;
		window.border = border;
		window.fullScreen = fullScreen != 0;
		window.title = line.substr(size_t(consumed));
		windows.push_back(window);
	}
	return windows;
}

Sway::Picture Sway::Screenshot(const Window* area) const
{
	std::string command = "grim -t ppm";
	if (area != nullptr)
		command += " -g '" + std::to_string(area->x) + "," + std::to_string(area->y) + " "
			+ std::to_string(area->width) + "x" + std::to_string(area->height) + "'";
	// When grim fails the output is empty, and FromPpm gives back an unfilled Picture.
	return Picture::FromPpm(Run(command + " - 2>/dev/null"));
}

Sway::Picture Sway::Picture::FromPpm(const std::string& data)
{
	Picture picture;
	int width, height, maximum, consumed = 0;
	if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &consumed) < 3
		|| maximum != 255)
		return picture;
	// Exactly one whitespace byte follows the maximum; skipping more could eat pixels that look
	// like blanks. For "P6 2 1 255" the header takes 10 bytes, pixels start at 11, and 17 bytes
	// are needed.
	const size_t offset = size_t(consumed) + 1;
	if (data.size() < offset + size_t(width) * size_t(height) * 3)
		return picture;
	picture.width = width;
	picture.height = height;
	picture.pixels.resize(size_t(width) * size_t(height));
	for (size_t i = 0; i < picture.pixels.size(); i++) {
		const auto* rgb = reinterpret_cast<const unsigned char*>(data.data() + offset + i * 3);
		picture.pixels[i] = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
	}
	return picture;
}

bool Sway::HoldKey(const std::string& key, int milliseconds) const
{
	int status = -1;
	// Press, sleep and release are one wtype run, so the call blocks for as long as the key is
	// held.
	Run("wtype -P " + Quoted(key) + " -s " + std::to_string(milliseconds) + " -p " + Quoted(key),
		&status);
	return status == 0;
}

bool Sway::PressKeys(const std::vector<std::string>& keys) const
{
	// One run types the keys in order, through a single virtual keyboard.
	std::string command = "wtype";
	for (const std::string& key : keys)
		command += " -k " + Quoted(key);
	int status = -1;
	Run(command, &status);
	return status == 0;
}

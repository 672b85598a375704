#include "Weston.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* const kSessionVariables[] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"};
const char* const kSocket = "wayland-weston";

std::string Output(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return output;
	char buffer[4096];
	size_t got;
	while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, got);
	pclose(pipe);
	return output;
}

}  // namespace

Weston::Weston(int width, int height)
{
	if (std::system("command -v weston weston-screenshooter convert >/dev/null 2>&1") != 0) {
		problem = "weston or ImageMagick is not installed (scripts/install-deps --test)";
		return;
	}
	char pattern[] = "/tmp/bevelk-weston-XXXXXX";
	if (mkdtemp(pattern) == nullptr) {
		problem = "cannot make a temporary directory";
		return;
	}
	directory = pattern;
	const std::string runtime = directory + "/runtime";
	std::filesystem::create_directory(runtime);
	std::filesystem::permissions(runtime, std::filesystem::perms(0700));
	std::filesystem::create_directory(directory + "/shots");
	const std::string log = directory + "/weston.log";
	pid_t child = fork();
	if (child == 0) {
		FILE* out = std::fopen(log.c_str(), "w");
		if (out != nullptr) {
			dup2(fileno(out), 1);
			dup2(fileno(out), 2);
		}
		clearenv();
		setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
		setenv("HOME", directory.c_str(), 1);
		setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
		const std::string w = "--width=" + std::to_string(width);
		const std::string h = "--height=" + std::to_string(height);
		const std::string socket = std::string("--socket=") + kSocket;
		// The screenshooter answers only with --debug; no idle time, no blanking.
		execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", w.c_str(),
			h.c_str(), socket.c_str(), "--no-config", "--idle-time=0", "--debug", (char*)nullptr);
		_exit(127);
	}
	if (child < 0) {
		problem = "cannot start weston";
		return;
	}
	pid = child;
	for (const char* name : kSessionVariables) {
		if (const char* value = getenv(name))
			saved.emplace_back(name, value);
	}
	setenv("WAYLAND_DISPLAY", kSocket, 1);
	setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
	unsetenv("DISPLAY");
	const bool started = Sway::WaitFor(
		[&] {
			if (waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = -1;
				return true;
			}
			return Screenshot().width == width;
		},
		30);
	if (!started || pid < 0) {
		std::ifstream file(log);
		std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		problem =
			"weston did not start: " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
	}
}

Weston::~Weston()
{
	if (pid > 0) {
		kill(pid, SIGTERM);
		waitpid(pid, nullptr, 0);
	}
	for (const char* name : kSessionVariables)
		unsetenv(name);
	for (const auto& [name, value] : saved)
		setenv(name.c_str(), value.c_str(), 1);
	if (!directory.empty()) {
		std::error_code error;
		std::filesystem::remove_all(directory, error);
	}
}

Sway::Picture Weston::Screenshot() const
{
	// The screenshooter writes a PNG into the working directory, with the canvas's unused top
	// byte as its alpha.
	return Sway::Picture::FromPpm(Output("cd '" + directory
		+ "/shots' && weston-screenshooter >/dev/null 2>&1 && for shot in *.png; do convert "
		  "\"$shot\" -alpha off ppm:- && rm -f \"$shot\"; done 2>/dev/null"));
}

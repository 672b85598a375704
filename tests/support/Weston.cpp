/*
 * Runs weston as a child process and photographs its output through a screenshooter started in a
 * shell. The constructor treats the first picture of the requested width as the sign that the
 * compositor is ready.
 */
#include "Weston.h"

#include "Program.h"

#include <csignal>
#include <filesystem>
#include <sys/wait.h>

namespace {

const char* const kSocket = "wayland-weston";

}  // namespace

Weston::Weston(int width, int height)
{
	for (const char* program : {"weston", "weston-screenshooter", "convert"}) {
		if (!Program::Exists(program)) {
			problem = std::string(program) + " is not installed (scripts/install-deps --test)";
			return;
		}
	}
	const std::string runtime = directory.File("runtime");
	std::filesystem::create_directory(runtime);
	std::filesystem::permissions(runtime, std::filesystem::perms(0700));
	std::filesystem::create_directory(directory.File("shots"));
	const std::string log = directory.File("weston.log");
	// The screenshooter answers only with --debug; no idle time, no blanking.
	pid = Compositor::Start(
		{"weston", "--backend=headless-backend.so", "--use-pixman",
			"--width=" + std::to_string(width), "--height=" + std::to_string(height),
			std::string("--socket=") + kSocket, "--no-config", "--idle-time=0", "--debug"},
		{"HOME=" + directory.Path(), "XDG_RUNTIME_DIR=" + runtime}, log);
	if (pid < 0) {
		problem = "cannot start weston";
		return;
	}
	// This precedes the first Screenshot(), whose shell finds the compositor through these
	// variables.
	session = std::make_unique<Compositor::Session>(
		std::vector<std::pair<std::string, std::string>>{{"WAYLAND_DISPLAY", kSocket},
			{"XDG_RUNTIME_DIR", runtime}});
	const bool started = Sway::WaitFor(
		[&] {
			// WNOHANG keeps the poll from blocking while weston runs. If it has exited, this call
			// reaps it, and -1 stops the destructor from signalling a pid that may be in use
			// again.
			if (waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = -1;
				return true;
			}
			// A failed screenshot gives width 0, which counts as not ready yet.
			return Screenshot().width == width;
		},
		30);
	if (!started || pid < 0)
		problem = Compositor::Failed("weston did not start", log);
}

Weston::~Weston()
{
	// Waits for the exit before the session ends and the directory member is removed.
	if (pid > 0) {
		kill(pid, SIGTERM);
		waitpid(pid, nullptr, 0);
	}
	session.reset();
}

// Each shot is deleted once converted, so the next call finds only its own.
Sway::Picture Weston::Screenshot() const
{
	// The screenshooter writes a PNG into the working directory, with the canvas's unused top
	// byte as its alpha.
	return Sway::Picture::FromPpm(Program::Run(
		{"sh", "-c",
			"cd '" + directory.File("shots")
				+ "' && weston-screenshooter >/dev/null 2>&1 && for shot in *.png; do convert "
				  "\"$shot\" -alpha off ppm:- && rm -f \"$shot\"; done 2>/dev/null"})
									  .output);
}

#include "Xvfb.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

Xvfb::Xvfb(int width, int height, int dpi, const std::vector<std::string>& more)
{
	int fds[2];
	if (pipe(fds) != 0)
		return;
	std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
		"0", std::to_string(width) + "x" + std::to_string(height) + "x24", "-noreset", "-nolisten",
		"tcp", "+extension", "MIT-SHM"};
	if (dpi > 0)
		arguments.insert(arguments.end(), {"-dpi", std::to_string(dpi)});
	arguments.insert(arguments.end(), more.begin(), more.end());
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	pid_t child = fork();
	if (child == 0) {
		close(fds[0]);
		int devNull = open("/dev/null", O_RDWR);
		dup2(devNull, 1);
		dup2(devNull, 2);
		execvp("Xvfb", argv.data());
		_exit(127);
	}
	close(fds[1]);
	if (child < 0) {
		close(fds[0]);
		return;
	}
	// Xvfb writes the display number it chose once it accepts connections.
	std::string number;
	pollfd wait = {fds[0], POLLIN, 0};
	while (poll(&wait, 1, 10000) > 0) {
		char c;
		if (read(fds[0], &c, 1) != 1 || c == '\n')
			break;
		number += c;
	}
	close(fds[0]);
	if (number.empty()) {
		kill(child, SIGTERM);
		waitpid(child, nullptr, 0);
		return;
	}
	pid = child;
	display = ":" + number;
	if (const char* old = getenv("DISPLAY")) {
		hadDisplay = true;
		previousDisplay = old;
	}
	setenv("DISPLAY", display.c_str(), 1);
	// Desktop windows go to Wayland first: the tests' windows stay off a developer's session.
	if (const char* old = getenv("WAYLAND_DISPLAY")) {
		previousWayland = old;
		unsetenv("WAYLAND_DISPLAY");
	}
}

Xvfb::~Xvfb()
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	// A server has been seen to take the signal and go on waiting for clients: one that has not
	// ended in a while is killed.
	const int process = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
	pollfd ended = {process, POLLIN, 0};
	if (process < 0 || poll(&ended, 1, 10000) != 1)
		kill(pid, SIGKILL);
	if (process >= 0)
		close(process);
	waitpid(pid, nullptr, 0);
	if (hadDisplay)
		setenv("DISPLAY", previousDisplay.c_str(), 1);
	else
		unsetenv("DISPLAY");
	if (!previousWayland.empty())
		setenv("WAYLAND_DISPLAY", previousWayland.c_str(), 1);
}

int Xvfb::Run(const std::string& command) const
{
	std::string line = "DISPLAY=" + display + " WAYLAND_DISPLAY= " + command;
	int status = std::system(line.c_str());
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

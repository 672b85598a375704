/*
 * Runs a child process under a time limit and collects its output through one pipe, and looks up a
 * program's name by running a shell the same way.
 */
#include "Program.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

Program Program::Run(const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment)
{
	Program result;
	int fds[2];
	if (arguments.empty() || pipe2(fds, O_CLOEXEC) != 0)
		return result;
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	const pid_t pid = fork();
	if (pid == 0) {
		for (const std::string& entry : environment) {
			const size_t equals = entry.find('=');
			if (equals == std::string::npos)
				unsetenv(entry.c_str());
			else
				setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
		}
		dup2(open("/dev/null", O_RDONLY), 0);
		// dup2 clears close-on-exec on the copies, so the program keeps the pipe only as its
		// output and errors.
		dup2(fds[1], 1);
		dup2(fds[1], 2);
		execvp(argv[0], argv.data());
		_exit(127);
	}
	// While the parent held a write end, read would never report end of file.
	close(fds[1]);
	if (pid < 0) {
		close(fds[0]);
		return result;
	}
	const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
	bool killed = false;
	for (;;) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
			end - std::chrono::steady_clock::now());
		pollfd wait = {fds[0], POLLIN, 0};
		if (left.count() <= 0 || poll(&wait, 1, int(left.count())) == 0) {
			kill(pid, SIGKILL);
			killed = true;
			break;
		}
		char buffer[4096];
		const ssize_t count = read(fds[0], buffer, sizeof(buffer));
		if (count <= 0)
			break;
		result.output.append(buffer, size_t(count));
	}
	close(fds[0]);
	int status = 0;
	waitpid(pid, &status, 0);
	// An exit with 3 gives 3; a death by SIGSEGV gives -1.
	result.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

bool Program::Exists(const std::string& name)
{
	// The name travels as the argument $0, so the shell does not parse it as code.
	return Run({"sh", "-c", "command -v \"$0\"", name}).status == 0;
}

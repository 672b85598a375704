/*
 * Runs a built executable as a child whose standard streams go to files, so that a test can poll,
 * signal and await it and read what it has written so far. The pid stays positive until the child
 * is reaped. Running reaps it without blocking and leaves its end in the shared status, which Wait
 * then decodes. The files last until the destructor.
 */
#include "HostProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadFile(const std::string& path)
{
	std::ifstream file(path);
	std::stringstream text;
	text << file.rdbuf();
	return text.str();
}

}  // namespace

HostProcess::HostProcess(const std::vector<std::string>& arguments,
	const std::vector<std::string>& environment)
{
	char pattern[] = "/tmp/bevelk-host-XXXXXX";
	directory = mkdtemp(pattern);
	std::string out = directory + "/stdout", err = directory + "/stderr";
	std::string executable = BuildPath("bevelk");
	std::vector<char*> argv;
	argv.push_back(executable.data());
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	pid = fork();
	if (pid == 0) {
		for (const std::string& entry : environment) {
			// Only the first '=' splits, so a value may contain more of them: "A=b=c" sets A to
			// "b=c".
			size_t equals = entry.find('=');
			if (equals == std::string::npos)
				unsetenv(entry.c_str());
			else
				setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
		}
		// Not a terminal on any side, as under CI.
		dup2(open("/dev/null", O_RDONLY), 0);
		dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
		dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
		execv(executable.c_str(), argv.data());
		// Reached only if execv fails. _exit skips the exit handlers and stdio buffers copied from
		// the parent, and Wait then gives 127, as a shell does for a missing command.
		_exit(127);
	}
}

HostProcess::~HostProcess()
{
	if (Running()) {
		kill(pid, SIGKILL);
		waitpid(pid, &status, 0);
	}
	std::filesystem::remove_all(directory);
}

int HostProcess::Wait(int limitSeconds)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
	while (Running()) {
		if (std::chrono::steady_clock::now() > end) {
			kill(pid, SIGKILL);
			waitpid(pid, &status, 0);
			// Once reaped, the number may go to another process, so Signal and the destructor must
			// find no pid to kill.
			pid = -1;
			return -1;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	// For example, SIGTERM is 15 and gives 143.
	if (WIFSIGNALED(status))
		return 128 + WTERMSIG(status);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void HostProcess::Signal(int signal)
{
	if (pid > 0)
		kill(pid, signal);
}

bool HostProcess::Running()
{
	if (pid <= 0)
		return false;
	if (waitpid(pid, &status, WNOHANG) == 0)
		return true;
	pid = -1;
	return false;
}

std::string HostProcess::Output() const
{
	return ReadFile(directory + "/stdout");
}

std::string HostProcess::Errors() const
{
	return ReadFile(directory + "/stderr");
}

std::string HostProcess::BuildPath(const std::string& name)
{
	return std::string(BEVELK_BUILD_DIR) + "/" + name;
}

std::string ShellOutput(const std::string& command)
{
	FILE* pipe = popen(("(" + command + ") 2>&1").c_str(), "r");
	if (pipe == nullptr)
		return "cannot run sh";
	std::string output;
	char buffer[4096];
	while (size_t count = fread(buffer, 1, sizeof(buffer), pipe))
		output.append(buffer, count);
	pclose(pipe);
	return output;
}

#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The real bevelk executable run as a child, its output kept in files of a temporary directory.
// Environment entries are "NAME=value" to set and "NAME" to unset.
class HostProcess {
public:
	HostProcess(const std::vector<std::string>& arguments,
		const std::vector<std::string>& environment = {});
	~HostProcess();  // kills the child if it still runs
	HostProcess(const HostProcess&) = delete;
	HostProcess& operator=(const HostProcess&) = delete;

	// Waits for the end and gives the exit status, or 128 + the signal that ended the child, as a
	// shell gives it; a child still running after `limitSeconds` is killed and gives -1.
	int Wait(int limitSeconds = 60);
	void Signal(int signal);
	bool Running();
	pid_t Pid() const { return pid; }
	std::string Output() const;
	std::string Errors() const;

	// The path of a file beside the executables of the build.
	static std::string BuildPath(const std::string& name);

private:
	pid_t pid = -1;
	int status = -1;
	std::string directory;
};

// Runs `command` with sh and returns what it wrote to its output and errors, together.
std::string ShellOutput(const std::string& command);

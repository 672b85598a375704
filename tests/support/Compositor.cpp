/*
 * Starts a compositor as a child process with a bare environment and points this process's session
 * variables at it. Start forks and returns in the parent at once, so a failed launch shows only in
 * the child's exit status and log. Failed quotes that log, and a Session saves variables, replaces
 * them and restores them when destroyed.
 */
#include "Compositor.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace Compositor {

pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
	const std::string& log)
{
	const pid_t child = fork();
	if (child != 0)
		return child;
	if (FILE* out = std::fopen(log.c_str(), "w")) {
		dup2(fileno(out), 1);
		dup2(fileno(out), 2);
	}
	clearenv();
	setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
	for (const std::string& entry : environment)
		putenv(const_cast<char*>(entry.c_str()));
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);
	execvp(argv[0], argv.data());
	// Reached only when exec fails; _exit skips the exit handlers and buffered output copied from
	// the parent.
	_exit(127);
}

std::string Failed(const std::string& what, const std::string& log)
{
	std::ifstream file(log);
	std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	return what + ": " + text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
}

Session::Session(const std::vector<std::pair<std::string, std::string>>& variables)
{
	for (const auto& [name, value] : variables)
		names.push_back(name);
	names.push_back("DISPLAY");
	for (const std::string& name : names) {
		if (const char* value = getenv(name.c_str()))
			saved.emplace_back(name, value);
	}
	for (const auto& [name, value] : variables)
		setenv(name.c_str(), value.c_str(), 1);
	unsetenv("DISPLAY");
}

Session::~Session()
{
	// Names that had no value before are not in `saved`, so clearing all of them first leaves
	// those unset again.
	for (const std::string& name : names)
		unsetenv(name.c_str());
	for (const auto& [name, value] : saved)
		setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace Compositor

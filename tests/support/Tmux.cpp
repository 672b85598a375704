/*
 * Drives a private tmux server by running one tmux command per call through the shell. The
 * constructor picks a socket name and starts a detached session; Run puts that socket on each
 * later command, so they all reach the same server until the destructor kills it. Run hands back
 * only what tmux printed, so a failed command looks like empty output.
 */
#include "Tmux.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

// A server of its own each time: the last one may still be going away.
std::string NewSocketName()
{
	static int count = 0;
	return "bevelk-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

}  // namespace

Tmux::Tmux() : socket(NewSocketName())
{
	// A plain shell that reads no start-up files, in a pane of a known size.
	Run("-f /dev/null new-session -d -x " + std::to_string(kColumns) + " -y "
		+ std::to_string(kRows) + " 'env PS1=\"$ \" bash --norc --noprofile'");
	// Without a running server Show gives an empty string, which cannot equal "100", so `started`
	// stays false.
	started = Show("pane_width") == std::to_string(kColumns);
}

Tmux::~Tmux()
{
	Run("kill-server");
}

void Tmux::Type(const std::string& text)
{
	std::string quoted;
	// A single quote closes the quoted string, adds an escaped quote and reopens it: it's is sent
	// as 'it'\''s'.
	for (char c : text)
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	// With -l the text goes in literally; otherwise a text such as "Enter" would be taken as a key
	// name.
	Run("send-keys -l '" + quoted + "'");
	Run("send-keys Enter");
}

void Tmux::Press(const std::string& key)
{
	Run("send-keys " + key);
}

std::string Tmux::Capture(bool escapes)
{
	return Run(std::string("capture-pane -p") + (escapes ? " -e -N" : " -J"));
}

std::string Tmux::Show(const std::string& variable)
{
	std::string value = Run("display-message -p '#{" + variable + "}'");
	while (!value.empty() && value.back() == '\n')
		value.pop_back();
	return value;
}

bool Tmux::WaitFor(const std::function<bool()>& done)
{
	auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
	return true;
}

std::string Tmux::Run(const std::string& arguments)
{
	std::string command = "tmux -L " + socket + " " + arguments + " 2>/dev/null";
	std::string output;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[4096];
		size_t length;
		while ((length = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			output.append(buffer, length);
		pclose(pipe);
	}
	return output;
}

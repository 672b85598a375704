#include "WindowManager.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Debian's configuration without the animation of minimising and restoring, whose cover openbox
// may leave over a window restored as its dialog closes, where it takes the window's clicks.
std::string WriteConfiguration(const std::string& directory)
{
	std::ifstream system("/etc/xdg/openbox/rc.xml");
	std::stringstream text;
	text << system.rdbuf();
	std::string configuration = text.str();
	const std::string animated = "<animateIconify>yes</animateIconify>";
	if (size_t at = configuration.find(animated); at != std::string::npos)
		configuration.replace(at, animated.size(), "<animateIconify>no</animateIconify>");
	const std::string path = directory + "/rc.xml";
	std::ofstream(path) << configuration;
	return path;
}

}  // namespace

WindowManager::WindowManager()
{
	const std::string rc = WriteConfiguration(configuration.Path());
	pid = fork();
	if (pid == 0) {
		int devNull = open("/dev/null", O_RDWR);
		dup2(devNull, 1);
		dup2(devNull, 2);
		execlp("openbox", "openbox", "--sm-disable", "--config-file", rc.c_str(), (char*)nullptr);
		_exit(127);
	}
	if (pid < 0)
		return;
	// It manages the screen once it has announced itself on the root window.
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (std::chrono::steady_clock::now() < end) {
		if (waitpid(pid, nullptr, WNOHANG) == pid) {
			pid = -1;
			return;
		}
		if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'")
			== 0) {
			managing = true;
			return;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
	}
}

WindowManager::~WindowManager()
{
	if (pid <= 0)
		return;
	kill(pid, SIGTERM);
	waitpid(pid, nullptr, 0);
}

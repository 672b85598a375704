#pragma once

#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

// What the tests' private compositors (Sway, Weston) share: a compositor started with an
// environment of its own and its output in a log, and the session's variables pointed at it.
namespace Compositor {

// Starts `arguments` with nothing but `environment` ("NAME=value") set and PATH, its output
// and errors into `log`; its pid, or -1.
pid_t Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
	const std::string& log);
// What went wrong, with the end of the log.
std::string Failed(const std::string& what, const std::string& log);

// Sets variables of the session for as long as it lives, unsetting DISPLAY, and puts back what
// they were.
class Session {
public:
	explicit Session(const std::vector<std::pair<std::string, std::string>>& variables);
	~Session();
	Session(const Session&) = delete;
	Session& operator=(const Session&) = delete;

private:
	std::vector<std::string> names;
	std::vector<std::pair<std::string, std::string>> saved;
};

}  // namespace Compositor

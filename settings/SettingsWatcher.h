#pragma once

#include <functional>
#include <map>
#include <string>
#include <thread>

// Calls `changed` on a thread of its own after the settings file may have changed: it was
// replaced, written, made or removed, by this process or any other. Where the file is a link, the
// directory of the file it leads to is watched too. Watches nothing where the system cannot.
class SettingsWatcher {
public:
	explicit SettingsWatcher(std::function<void()> changed);
	~SettingsWatcher();
	SettingsWatcher(const SettingsWatcher&) = delete;
	SettingsWatcher& operator=(const SettingsWatcher&) = delete;

private:
	void Watch(const std::string& path);
	void Run();

	std::function<void()> changed;
	int notifyFd = -1;
	int wakeFd = -1;
	std::map<int, std::string> names;  // by watch: the file's name in the watched directory
	std::thread thread;
};

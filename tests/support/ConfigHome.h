#pragma once

#include "TemporaryDirectory.h"

#include <optional>
#include <string>

// A settings directory for one test: XDG_CONFIG_HOME points to "<temporary>/config", which does
// not exist yet. The previous value comes back, and everything is removed, at the end.
class ConfigHome {
public:
	ConfigHome();
	~ConfigHome();
	ConfigHome(const ConfigHome&) = delete;
	ConfigHome& operator=(const ConfigHome&) = delete;

	// The temporary directory that holds the settings directory.
	const std::string& Root() const { return root.Path(); }
	const std::string& Directory() const { return directory; }
	std::string File(const std::string& name) const { return directory + "/" + name; }
	// The settings file, "BeVELK".
	std::string SettingsFile() const { return File("BeVELK"); }
	// Points XDG_CONFIG_HOME elsewhere for the rest of the test.
	void SetConfigHome(const std::string& path) const;

	// Whole file contents; nothing when the file cannot be read.
	static std::optional<std::string> Contents(const std::string& path);
	static void Write(const std::string& path, const std::string& contents);

private:
	TemporaryDirectory root;
	std::string directory;
	std::optional<std::string> previous;
};

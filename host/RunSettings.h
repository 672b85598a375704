#pragma once

#include "settings/SettingKeys.h"

#include <optional>
#include <string>
#include <vector>

// Settings given on the command line for one run. A saver reads its settings once, as it is
// made; while this object lives, the settings directory is a private one of this process whose
// file holds the user's settings with the given ones in their place. So the saver made meanwhile
// runs on them, and the user's file is never written. Nothing changes when none are given.
class RunSettings {
public:
	RunSettings(const std::vector<const SettingKey*>& given, const Settings& values);
	~RunSettings();  // the settings directory is the user's again, and the private one is gone
	RunSettings(const RunSettings&) = delete;
	RunSettings& operator=(const RunSettings&) = delete;

private:
	bool Write(const Settings& settings);
	void Restore();

	std::string directory;
	std::optional<std::string> userConfigHome;  // XDG_CONFIG_HOME as it was, when it was set
};

/*
 * Merges the given keys over the stored settings, writes the result through PrefsDB into a fresh
 * temporary directory, and points XDG_CONFIG_HOME there until Restore undoes it. The stored
 * settings must be read before the variable changes. A non-empty directory member marks that there
 * is something to undo.
 */
#include "RunSettings.h"

#include "SettingText.h"

#include "settings/PrefsDB.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

RunSettings::RunSettings(const std::vector<const SettingKey*>& given, const Settings& values)
{
	if (given.empty())
		return;
	// Read as a run without the options would: a damaged file is reported and kept aside.
	Settings settings = ReadSettings();
	for (const SettingKey* key : given)
		CopySetting(*key, values, &settings);

	std::string pattern = (std::filesystem::temp_directory_path() / "bevelk-XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make a directory for the settings of this run in "
			+ std::filesystem::temp_directory_path().string());
	directory = pattern;
	if (const char* home = getenv("XDG_CONFIG_HOME"))
		userConfigHome = home;
	setenv("XDG_CONFIG_HOME", directory.c_str(), 1);

	if (!Write(settings)) {
		// The destructor does not run when the constructor throws, so the environment is put back
		// here.
		Restore();
		throw std::runtime_error("cannot write the settings of this run in " + pattern);
	}
}

RunSettings::~RunSettings()
{
	Restore();
}

bool RunSettings::Write(const Settings& settings)
{
	// Every key, so that the private file stands for the whole of the user's.
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	status_t status = store.InitCheck();
	for (const SettingKey& key : kSettingKeys) {
		// The first failure sticks: later keys are skipped and Sync is not tried.
		if (status == B_OK)
			status = WriteSetting(store, key, settings);
	}
	return status == B_OK && store.Sync() == B_OK;
}

void RunSettings::Restore()
{
	if (directory.empty())
		return;
	if (userConfigHome)
		setenv("XDG_CONFIG_HOME", userConfigHome->c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
	// With an error_code, a failed removal does not throw out of the destructor.
	std::error_code error;
	std::filesystem::remove_all(directory, error);
	directory.clear();
}

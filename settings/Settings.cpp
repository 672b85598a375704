#include "settings/Settings.h"

#include "settings/PrefsDB.h"
#include "settings/SettingKeys.h"

Settings ReadSettings()
{
	Settings settings;
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	if (store.InitCheck() != B_OK)
		return settings;
	for (const SettingKey& key : kSettingKeys)
		ReadSetting(store, key, &settings);
	return settings;
}

bool WriteSettings(const Settings& settings)
{
	// The panel's order of writing.
	static constexpr const char* kWriteOrder[] = {"numfireworks", "color_one", "color_two",
		"color_three", "gravity", "updatespeed", "clearscreen", "standard", "swirlie", "massive",
		"multi", "color_mode"};
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	if (store.InitCheck() != B_OK)
		return false;
	for (const char* name : kWriteOrder)
		WriteSetting(store, *FindSettingKey(name), settings);
	return store.Sync() == B_OK;
}

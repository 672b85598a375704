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
	// A key that cannot be written does not stop the others, but the pass is not reported stored.
	bool written = true;
	for (const char* name : kWriteOrder)
		written = WriteSetting(store, *FindSettingKey(name), settings) == B_OK && written;
	return store.Sync() == B_OK && written;
}

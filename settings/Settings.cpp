/*
 * Loads and stores the whole set of settings, one PrefsDB pass per call, with the key table
 * driving each loop. A read layers its sources: defaults, then the file, then the fields of a
 * message. A store reads the file again inside its own writing pass, merges the caller's changes
 * into that, writes the keys and syncs before it reports success.
 */
#include "settings/Settings.h"

#include "settings/PrefsDB.h"
#include "settings/SettingKeys.h"

#include <storage/Path.h>

namespace {

std::optional<Settings> Read(uint32 openMode)
{
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY, openMode);
	if (store.InitCheck() != B_OK)
		return std::nullopt;
	Settings settings;
	// The result of each read is ignored because a failed key has already taken its default; only
	// a store that does not open yields nullopt.
	for (const SettingKey& key : kSettingKeys)
		ReadSetting(store, key, &settings);
	return settings;
}

}  // namespace

Settings ReadSettings(const BMessage* given)
{
	Settings settings = Read(B_READ_ONLY | B_CREATE_FILE).value_or(Settings());
	if (given != nullptr) {
		for (const SettingKey& key : kSettingKeys)
			FindSetting(*given, key, &settings);
	}
	return settings;
}

std::optional<Settings> ReadStoredSettings()
{
	return Read(B_READ_ONLY);
}

status_t StoreSettings(const Settings& settings, const Settings* base, Settings* stored)
{
	// The panel's order of writing.
	static constexpr const char* kWriteOrder[] = {"numfireworks", "color_one", "color_two",
		"color_three", "gravity", "updatespeed", "clearscreen", "standard", "swirlie", "massive",
		"multi", "color_mode"};
	// The default mode opens for writing, so other writers wait from here on, and what is read
	// below cannot change before it is replaced.
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	if (store.InitCheck() != B_OK)
		return store.InitCheck();
	Settings current;
	for (const SettingKey& key : kSettingKeys)
		ReadSetting(store, key, &current);
	const Settings merged = base != nullptr ? MergeSettings(current, settings, *base) : settings;
	// A key that cannot be written does not stop the others, but the pass is not reported stored.
	status_t written = B_OK;
	// Each name must be in kSettingKeys, as the lookup is dereferenced unchecked. All twelve are
	// written, even those the merge left unchanged.
	for (const char* name : kWriteOrder) {
		status_t status = WriteSetting(store, *FindSettingKey(name), merged);
		if (written == B_OK)
			written = status;
	}
	status_t synced = store.Sync();
	// The Sync status goes first because it carries the reason, while a refused Set gives only -1.
	status_t result = synced != B_OK ? synced : written;
	if (result == B_OK && stored != nullptr) {
		*stored = current;
		// Only the written keys are copied over current. Without a base, merged is the caller's
		// settings, whose scale never reached the file.
		for (const char* name : kWriteOrder)
			std::visit([&](auto member) { stored->*member = merged.*member; },
				FindSettingKey(name)->member);
	}
	return result;
}

bool WriteSettings(const Settings& settings)
{
	return StoreSettings(settings) == B_OK;
}

Settings MergeSettings(const Settings& stored, const Settings& mine, const Settings& base)
{
	Settings merged = stored;
	for (const SettingKey& key : kSettingKeys) {
		std::visit(
			[&](auto member) {
				// The test is on values: with base 8, mine 8 and stored 20 the result is 20, but
				// with mine 12 it is 12.
				if (!(mine.*member == base.*member))
					merged.*member = mine.*member;
			},
			key.member);
	}
	return merged;
}

std::string SettingsFilePath()
{
	BPath path;
	// Returning here also keeps the NULL of an uninitialised BPath out of the std::string.
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &path) != B_OK
		|| path.Append(kSettingsFileName) != B_OK)
		return {};
	return path.Path();
}

const char* DescribeStoreFailure(status_t status)
{
	switch (status) {
	case B_ENTRY_NOT_FOUND:
		return "no such file or directory";
	case B_PERMISSION_DENIED:
		return "permission denied";
	case B_READ_ONLY_DEVICE:
		return "read-only file system";
	case B_DEVICE_FULL:
		return "no space left";
	case B_BAD_VALUE:
		return "not a usable path";
	case B_BAD_TYPE:
		return "not a regular file";
	case B_BUSY:
		return "it is a mount point, which cannot be replaced";
	case B_BAD_DATA:
		return "it is a link to a file that is not a settings file";
	case B_NOT_ALLOWED:
		return "refused: it, or its lock file, may have been put there by another user";
	case B_TIMED_OUT:
		return "another program holds the settings file's lock";
	case B_INTERRUPTED:
		return "interrupted";
	case B_NO_MEMORY:
		return "out of memory";
	// A typed Set only says that it failed.
	case B_ERROR:
		return "a value could not be written";
	// B_OK would land here too, so call this only with a failure.
	default:
		return "input/output error";
	}
}

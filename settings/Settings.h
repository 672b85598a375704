#pragma once

#include <graphics/GraphicsDefs.h>
#include <support/SupportDefs.h>

#include <optional>
#include <string>

class BMessage;

// The saver's twelve settings, and the host's pixel scale, named by their keys in the settings
// file. The starting values are the defaults that a missing or unreadable key takes.
struct Settings {
	uint32 numfireworks = 8;
	double gravity = 1.0;  // stored as the nearest float
	uint32 updatespeed = 50000;
	uint32 clearscreen = 0;
	bool standard = true;
	bool swirlie = true;
	bool massive = true;
	bool multi = true;
	rgb_color color_one = {0, 0, 0, 0};
	rgb_color color_two = {0, 0, 0, 0};
	rgb_color color_three = {0, 0, 0, 0};
	uint8 color_mode = 0;
	// Screen pixels per pixel of the saver's view, across and down; 0 picks it from each
	// monitor's density. The module ignores it, the panel never writes it.
	uint32 scale = 0;

	bool operator==(const Settings& other) const = default;
};

// The largest `scale`.
inline constexpr uint32 kMaxScale = 8;

// The settings file, in B_USER_SETTINGS_DIRECTORY.
inline constexpr char kSettingsFileName[] = "BeVELK";

// Reads the settings file, creating the directory and an empty file when they are missing; takes
// no lock. Every key that is missing or unreadable takes its default, so this never fails. A key
// that `given` holds (see SettingsMessage) is taken from there instead.
Settings ReadSettings(const BMessage* given = nullptr);
// Reads the settings file as it stands, making nothing: none when there is no file to read.
std::optional<Settings> ReadStoredSettings();
// Stores the panel's twelve keys in one pass, in its order of writing; a stored `scale` stays.
// With a `base`, only the keys in which `settings` differs from it are taken from `settings`, and
// the others keep what the file holds when the pass begins: so a writer that changed one key
// undoes no change that another stored meanwhile. `stored`, when given, receives what the file
// then holds. On failure the file is left as it was.
status_t StoreSettings(const Settings& settings, const Settings* base = nullptr,
	Settings* stored = nullptr);
// Stores the twelve keys of `settings`; false when that failed.
bool WriteSettings(const Settings& settings);
// `stored`, with the keys in which `mine` differs from `base` taken from `mine`.
Settings MergeSettings(const Settings& stored, const Settings& mine, const Settings& base);

// Where the settings file is, without making anything; empty when there is no settings directory.
std::string SettingsFilePath();
// What a failed open or store of the settings file means, for the user.
const char* DescribeStoreFailure(status_t status);

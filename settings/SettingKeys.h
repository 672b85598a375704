#pragma once

#include "settings/Settings.h"

#include <app/Message.h>

#include <string_view>
#include <variant>
#include <vector>

class PrefsDB;

// The one table of the settings file's keys: the reader, the writer and `bevelk config` go
// through it. A key's type in the file follows from its member (the double gravity is a float).
using SettingMember = std::variant<uint32 Settings::*, double Settings::*, bool Settings::*,
	rgb_color Settings::*, uint8 Settings::*>;

struct SettingKey {
	const char* key;
	SettingMember member;
	uint32 largest = UINT32_MAX;  // of a uint32 value
};

// In the order the saver reads them.
inline constexpr SettingKey kSettingKeys[] = {
	{"numfireworks", &Settings::numfireworks},
	{"gravity", &Settings::gravity},
	{"updatespeed", &Settings::updatespeed},
	{"clearscreen", &Settings::clearscreen},
	{"standard", &Settings::standard},
	{"swirlie", &Settings::swirlie},
	{"massive", &Settings::massive},
	{"multi", &Settings::multi},
	{"color_one", &Settings::color_one},
	{"color_two", &Settings::color_two},
	{"color_three", &Settings::color_three},
	{"color_mode", &Settings::color_mode},
	{"scale", &Settings::scale, kMaxScale},
};

// nullptr for a name that is not a key.
const SettingKey* FindSettingKey(std::string_view name);
type_code SettingType(const SettingKey& key);
// "uint32", "float", "bool", "rgb_color" or "uint8".
const char* SettingTypeName(const SettingKey& key);

// Reads one key from an open store into `settings`. When the key is missing or unreadable it
// takes its default, and the result is false.
bool ReadSetting(PrefsDB& store, const SettingKey& key, Settings* settings);
status_t WriteSetting(PrefsDB& store, const SettingKey& key, const Settings& settings);

// The settings of one run as a host hands them to the saver it makes: a field for each of `keys`,
// named by the key and of its type in the file.
BMessage SettingsMessage(const std::vector<const SettingKey*>& keys, const Settings& settings);
// Reads the key from its field in `message`. When there is no such field of the key's type and
// size, the result is false and `settings` is unchanged.
bool FindSetting(const BMessage& message, const SettingKey& key, Settings* settings);

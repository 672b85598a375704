#pragma once

#include "settings/SettingKeys.h"

#include <string>
#include <string_view>

// The text forms of the settings' values, one for `bevelk config` and the command line alike:
// colours as R,G,B[,A], booleans as true or false, numbers in decimal.
std::string FormatSetting(const SettingKey& key, const Settings& settings);
// What a value of the key's type and range looks like, for messages.
std::string ExpectedFor(const SettingKey& key);
// Checks `text` against the key's type and range and sets that one member of `settings`; false,
// with `settings` unchanged, when the text is no such value.
bool ParseSetting(const SettingKey& key, std::string_view text, Settings* settings);

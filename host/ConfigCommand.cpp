#include "ConfigCommand.h"

#include "SignalWatcher.h"
#include "settings/PrefsDB.h"
#include "settings/SettingKeys.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Text forms of the values, by their type in Settings.

bool Parse(std::string_view text, uint32* value)
{
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
	return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool Parse(std::string_view text, uint8* value)
{
	uint32 number;
	if (!Parse(text, &number) || number > 255)
		return false;
	*value = uint8(number);
	return true;
}

// The file keeps gravity as a float, so it must be finite as one.
bool Parse(std::string_view text, double* value)
{
	auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
	return !text.empty() && error == std::errc() && end == text.data() + text.size()
		&& std::isfinite(float(*value));
}

bool Parse(std::string_view text, bool* value)
{
	if (text != "true" && text != "false")
		return false;
	*value = text == "true";
	return true;
}

bool Parse(std::string_view text, rgb_color* value)
{
	uint8 parts[4] = {0, 0, 0, 255};
	int count = 0;
	while (count < 4) {
		size_t comma = text.find(',');
		if (!Parse(text.substr(0, comma), &parts[count++]))
			return false;
		if (comma == std::string_view::npos)
			break;
		text.remove_prefix(comma + 1);
		if (count == 4)
			return false;
	}
	if (count < 3)
		return false;
	*value = rgb_color{parts[0], parts[1], parts[2], parts[3]};
	return true;
}

std::string Format(uint32 value)
{
	return std::to_string(value);
}

std::string Format(uint8 value)
{
	return std::to_string(value);
}

std::string Format(double value)
{
	char text[32];
	auto [end, error] = std::to_chars(text, text + sizeof(text), float(value));
	return std::string(text, end);
}

std::string Format(bool value)
{
	return value ? "true" : "false";
}

std::string Format(rgb_color value)
{
	return std::to_string(value.red) + "," + std::to_string(value.green) + ","
		+ std::to_string(value.blue) + "," + std::to_string(value.alpha);
}

const char* Expected(uint32)
{
	return "a whole number from 0 to 4294967295";
}
const char* Expected(uint8)
{
	return "a whole number from 0 to 255";
}
const char* Expected(double)
{
	return "a finite number";
}
const char* Expected(bool)
{
	return "true or false";
}
const char* Expected(rgb_color)
{
	return "R,G,B or R,G,B,A, each from 0 to 255 (alpha 255 when left out)";
}

std::string FormatSetting(const SettingKey& key, const Settings& settings)
{
	return std::visit([&](auto member) { return Format(settings.*member); }, key.member);
}

const char* ExpectedFor(const SettingKey& key)
{
	return std::visit([](auto member) { return Expected(Settings().*member); }, key.member);
}

bool ParseSetting(const SettingKey& key, std::string_view text, Settings* settings)
{
	return std::visit([&](auto member) { return Parse(text, &(settings->*member)); }, key.member);
}

constexpr char kNoDirectory[] =
	"no settings directory: XDG_CONFIG_HOME, HOME and the passwd entry give no absolute path";

void PrintHelp()
{
	printf("Usage: bevelk config                  list the settings, stored or default\n"
		   "       bevelk config set KEY VALUE    store one setting\n"
		   "       bevelk config path             print where the settings file is\n"
		   "       bevelk config --help           show this\n"
		   "\nKeys and their values:\n");
	for (const SettingKey& key : kSettingKeys)
		printf("  %-13s %s\n", key.key, ExpectedFor(key));
	printf("\ncolor_mode: 0 multi colour, 1 group colour, 2 single colour, 3 mixed. A colour with\n"
		   "red, green and blue 0 stands for a random colour.\n");
}

int UsageError(const std::string& message)
{
	fprintf(stderr, "bevelk config: %s\nTry 'bevelk config --help' for more information.\n",
		message.c_str());
	return 2;
}

int List()
{
	std::string path = SettingsFilePath();
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY, B_READ_ONLY | B_CREATE_FILE);
	int result = 0;
	if (store.InitCheck() != B_OK) {
		fprintf(stderr, "bevelk config: cannot open %s: %s; these are the defaults\n",
			path.empty() ? "the settings file" : path.c_str(),
			path.empty() ? kNoDirectory : DescribeStoreFailure(store.InitCheck()));
		result = 1;
	}
	printf("Settings file: %s\n", path.empty() ? "none" : path.c_str());
	printf("%-13s %-16s %-10s %s\n", "KEY", "VALUE", "TYPE", "SOURCE");
	for (const SettingKey& key : kSettingKeys) {
		Settings settings;
		bool stored = store.InitCheck() == B_OK && ReadSetting(store, key, &settings);
		const char* source = stored ? "stored"
			: store.InitCheck() == B_OK && store.HasAttr(key.key)
			? "default (the stored entry has another type or size)"
			: "default";
		printf("%-13s %-16s %-10s %s\n", key.key, FormatSetting(key, settings).c_str(),
			SettingTypeName(key), source);
	}
	return result;
}

int Set(const char* name, const char* text)
{
	const SettingKey* key = FindSettingKey(name);
	if (key == nullptr) {
		std::string keys;
		for (const SettingKey& each : kSettingKeys)
			keys += std::string(keys.empty() ? "" : ", ") + each.key;
		return UsageError(std::string("unknown key '") + name + "'; the keys are " + keys);
	}
	Settings settings;
	if (!ParseSetting(*key, text, &settings))
		return UsageError(std::string("'") + text + "' is not a value for " + key->key + ": "
			+ "expected " + ExpectedFor(*key));

	// The watcher ends a wait for another program's lock on SIGINT or SIGTERM.
	SignalWatcher signals([] {});
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	status_t status = store.InitCheck();
	if (status == B_OK) {
		status_t written = WriteSetting(store, *key, settings);
		status_t synced = store.Sync();
		status = synced != B_OK ? synced : written;
	}
	if (status != B_OK) {
		std::string path = SettingsFilePath();
		fprintf(stderr, "bevelk config: cannot store %s in %s: %s\n", key->key,
			path.empty() ? "the settings file" : path.c_str(),
			path.empty() ? kNoDirectory : DescribeStoreFailure(status));
		return 1;
	}
	return 0;
}

}  // namespace

int RunConfigCommand(int argc, char** argv)
{
	if (argc <= 1)
		return List();
	std::string_view word = argv[1];
	if (word == "--help" || word == "-h" || word == "help") {
		PrintHelp();
		return 0;
	}
	if (word == "path" && argc == 2) {
		std::string path = SettingsFilePath();
		if (path.empty()) {
			fprintf(stderr, "bevelk config: %s\n", kNoDirectory);
			return 1;
		}
		printf("%s\n", path.c_str());
		return 0;
	}
	if (word == "set" && argc == 4)
		return Set(argv[2], argv[3]);
	if (word == "set" || word == "path")
		return UsageError("wrong number of arguments for '" + std::string(word) + "'");
	return UsageError("unknown argument '" + std::string(word) + "'");
}

/*
 * Lists, stores and locates the settings behind the `config` command. RunConfigCommand picks a
 * handler from the first word after "config"; listing and storing each open the settings file as a
 * PrefsDB of their own, while "path" only works out its name. The kSettingKeys table drives the
 * help and the listing, and its keys are named when a key is refused. Results go to stdout and
 * failures to stderr, and the handlers' return values become the exit status.
 */
#include "ConfigCommand.h"

#include "SettingText.h"
#include "SignalWatcher.h"

#include "settings/PrefsDB.h"
#include "settings/SettingKeys.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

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
		printf("  %-13s %s\n", key.key, ExpectedFor(key).c_str());
	printf(
		"\ncolor_mode: 0 multi colour, 1 group colour, 2 single colour, 3 mixed. A colour with\n"
		"red, green and blue 0 stands for a random colour. scale: screen pixels across each pixel\n"
		"of the fireworks on a monitor, 0 to pick it from the monitor's density.\n");
}

int UsageError(const std::string& message)
{
	fprintf(stderr, "bevelk config: %s\nTry 'bevelk config --help' for more information.\n",
		message.c_str());
	return 2;
}

int List()
{
	// Used for messages only: the store finds its file from the name and directory constant given
	// to it.
	std::string path = SettingsFilePath();
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY, B_READ_ONLY | B_CREATE_FILE);
	int result = 0;
	if (store.InitCheck() != B_OK) {
		fprintf(stderr, "bevelk config: cannot open %s: %s; these are the defaults\n",
			path.empty() ? "the settings file" : path.c_str(),
			path.empty() ? kNoDirectory : DescribeStoreFailure(store.InitCheck()));
		// A failed open does not end the listing: the table still follows, with defaults, and the
		// status carries the failure.
		result = 1;
	}
	printf("Settings file: %s\n", path.empty() ? "none" : path.c_str());
	printf("%-13s %-16s %-10s %s\n", "KEY", "VALUE", "TYPE", "SOURCE");
	for (const SettingKey& key : kSettingKeys) {
		// Made anew for each key, so a row whose read is skipped shows the default and not a value
		// left from an earlier key.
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
	// Key and value are both checked before the store is opened, which is why a refused one cannot
	// touch the file.
	if (!ParseSetting(*key, text, &settings))
		return UsageError(std::string("'") + text + "' is not a value for " + key->key + ": "
			+ "expected " + ExpectedFor(*key));

	// The watcher ends a wait for another program's lock on SIGINT or SIGTERM.
	SignalWatcher signals([] {});
	PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
	status_t status = store.InitCheck();
	if (status == B_OK) {
		status_t written = WriteSetting(store, *key, settings);
		// Sync runs even after a failed write, and its error wins when both fail; a write error is
		// reported only if Sync succeeded.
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
	// argc counts the word "config" itself, so 1 means that nothing follows it.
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
	// A known word reaches this point only with the wrong count: `config set scale` has argc 3,
	// not 4.
	if (word == "set" || word == "path")
		return UsageError("wrong number of arguments for '" + std::string(word) + "'");
	return UsageError("unknown argument '" + std::string(word) + "'");
}

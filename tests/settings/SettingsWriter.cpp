// Writes settings in a loop, for the tests that kill writers or run two at once.
//   settings_test_writer states FIRST   whole states FIRST, FIRST + 1, ... for ever; prints a line
//                                       once the first is stored
//   settings_test_writer increment KEY COUNT   COUNT passes that each add 1 to the uint32 KEY
#include "CounterState.h"

#include "settings/PrefsDB.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
	if (argc == 3 && strcmp(argv[1], "states") == 0) {
		for (uint32 counter = uint32(strtoul(argv[2], nullptr, 10));; counter++) {
			if (!WriteSettings(CounterState(counter)))
				return 1;
			if (counter == uint32(strtoul(argv[2], nullptr, 10))) {
				puts("stored");
				fflush(stdout);
			}
		}
	}
	if (argc == 4 && strcmp(argv[1], "increment") == 0) {
		for (long pass = 0; pass < strtol(argv[3], nullptr, 10); pass++) {
			PrefsDB store(kSettingsFileName, B_USER_SETTINGS_DIRECTORY);
			uint32 value = 0;
			store.Get(argv[2], &value);
			if (store.Set(argv[2], value + 1) != B_OK || store.Sync() != B_OK)
				return 1;
		}
		return 0;
	}
	fprintf(stderr, "usage: settings_test_writer states FIRST | increment KEY COUNT\n");
	return 2;
}

#pragma once

#include <support/SupportDefs.h>

class BPath;
class BVolume;

enum directory_which {
	B_USER_SETTINGS_DIRECTORY = 3006,
};

// B_USER_SETTINGS_DIRECTORY is $XDG_CONFIG_HOME when that is absolute, else $HOME/.config, else
// .config in the home directory of the user's passwd entry. With createIt, missing directories are
// made with mode 0700. There is one volume, so `volume` is not consulted.
status_t find_directory(directory_which which, BPath* path, bool createIt = false,
	BVolume* volume = nullptr);

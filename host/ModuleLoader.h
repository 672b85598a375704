#pragma once

#include <app/Message.h>

#include <memory>
#include <string>

class BScreenSaver;

// Loads a screen-saver module and makes saver objects from it. Errors throw std::runtime_error
// with a message for the user. Saver objects must be deleted before the loader.
class ModuleLoader {
public:
	// An empty path loads bevelk.so from the executable's directory, else from ../lib/bevelk
	// beside it, where it is installed. Each saver is made with a copy of `settings`, the
	// settings given for this run (see SettingsMessage); a module may ignore them.
	explicit ModuleLoader(const std::string& path, const BMessage& settings = BMessage());
	~ModuleLoader();
	ModuleLoader(const ModuleLoader&) = delete;
	ModuleLoader& operator=(const ModuleLoader&) = delete;

	// A new saver object whose InitCheck passed.
	std::unique_ptr<BScreenSaver> Instantiate();
	const std::string& Path() const { return path; }

private:
	void* Symbol(const char* name) const;

	std::string path;
	void* handle = nullptr;
	BMessage settings;
};

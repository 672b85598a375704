/*
 * Gives a test its own configuration home: the constructor points XDG_CONFIG_HOME into a new
 * temporary directory, and the destructor restores the variable and removes the tree. The variable
 * belongs to the whole process, so objects that overlap must end in reverse order.
 */
#include "ConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ConfigHome::ConfigHome()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "bevelk-settings-XXXXXX").string();
	// mkdtemp puts the real name into pattern itself.
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make a temporary directory");
	root = pattern;
	// Only the path is chosen here; the directory is not made.
	directory = root + "/config";
	if (const char* value = getenv("XDG_CONFIG_HOME"))
		previous = value;
	SetConfigHome(directory);
}

ConfigHome::~ConfigHome()
{
	if (previous)
		setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
	else
		unsetenv("XDG_CONFIG_HOME");
	// Tests take write access away; give it back so everything can go.
	std::error_code error;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
		// Access is restored before the iterator steps into the directory, which it could not read
		// otherwise.
		if (entry.is_directory(error))
			std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
				std::filesystem::perm_options::add, error);
	}
	std::filesystem::remove_all(root, error);
}

void ConfigHome::SetConfigHome(const std::string& path) const
{
	setenv("XDG_CONFIG_HOME", path.c_str(), 1);
}

std::optional<std::string> ConfigHome::Contents(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	// A file that cannot be opened gives no value, while an empty one gives an empty string.
	if (!file)
		return std::nullopt;
	std::ostringstream contents;
	contents << file.rdbuf();
	return contents.str();
}

void ConfigHome::Write(const std::string& path, const std::string& contents)
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file << contents;
	if (!file)
		throw std::runtime_error("cannot write " + path);
}

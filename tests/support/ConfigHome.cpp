/*
 * Redirects XDG_CONFIG_HOME into a temporary directory for the object's lifetime, with helpers
 * that read and write whole files. The variable belongs to the whole process, so nested objects
 * must end in reverse order.
 */
#include "ConfigHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ConfigHome::ConfigHome() : directory(root.File("config"))
{
	// An unset variable leaves the optional empty, while one set to an empty string is kept and
	// restored as such.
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
	// Tests take write access away; give it back so that the directory can go.
	std::error_code error;
	// The body runs before the iterator steps into an entry, so a locked directory is opened up in
	// time to be listed.
	for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path(), error)) {
		if (entry.is_directory(error))
			std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
				std::filesystem::perm_options::add, error);
	}
}

void ConfigHome::SetConfigHome(const std::string& path) const
{
	setenv("XDG_CONFIG_HOME", path.c_str(), 1);
}

std::optional<std::string> ConfigHome::Contents(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	if (!file)
		return std::nullopt;
	std::ostringstream contents;
	// An empty file gives an empty string, not nullopt: only a failed open does that.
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

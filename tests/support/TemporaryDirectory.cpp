/*
 * Makes a uniquely named directory under the system's temporary path, deletes the tree on
 * destruction, and renders its top level as one string, so that two results of State() can be
 * compared for equality.
 */
#include "TemporaryDirectory.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

TemporaryDirectory::TemporaryDirectory()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "bevelk-test-XXXXXX").string();
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make a temporary directory");
	path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
	// With an error code passed in, a failed removal is dropped instead of thrown out of the
	// destructor.
	std::error_code error;
	std::filesystem::remove_all(path, error);
}

std::string TemporaryDirectory::State() const
{
	std::vector<std::string> entries;
	for (const auto& entry : std::filesystem::directory_iterator(path)) {
		std::ostringstream state;
		state << entry.path().filename().string() << " "
			  << entry.last_write_time().time_since_epoch().count() << "\n";
		if (entry.is_regular_file())
			state << std::ifstream(entry.path(), std::ios::binary).rdbuf();
		entries.push_back(state.str());
	}
	// Directory iteration has no specified order; sorting makes equal contents give equal strings.
	std::sort(entries.begin(), entries.end());
	std::string state;
	for (const std::string& entry : entries)
		state += entry + "\n";
	return state;
}

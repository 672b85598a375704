/*
 * Creates a uniquely named directory on construction and deletes its whole tree on destruction.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TemporaryDirectory::TemporaryDirectory()
{
	std::string pattern = (std::filesystem::temp_directory_path() / "bevelk-test-XXXXXX").string();
	// mkdtemp fills in the X's in place, so `pattern` then holds the real name.
	if (mkdtemp(pattern.data()) == nullptr)
		throw std::runtime_error("cannot make a temporary directory");
	path = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
	std::error_code error;
	std::filesystem::remove_all(path, error);
}

/*
 * Makes a uniquely named directory under /tmp and deletes it with everything inside.
 */
#include "TemporaryDirectory.h"

#include <cstdlib>
#include <filesystem>

TemporaryDirectory::TemporaryDirectory()
{
	char pattern[] = "/tmp/bevelk-test-XXXXXX";
	path = mkdtemp(pattern);
}

TemporaryDirectory::~TemporaryDirectory()
{
	std::filesystem::remove_all(path);
}

/*
 * Installs the build with cmake into a new directory under /tmp and deletes it on destruction.
 */
#include "InstalledTree.h"

#include "Program.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

InstalledTree::InstalledTree()
{
	char pattern[] = "/tmp/bevelk-installed-XXXXXX";
	if (mkdtemp(pattern) == nullptr) {
		errors = "cannot make a temporary directory in /tmp";
		return;
	}
	prefix = pattern;
	// mkdtemp makes the directory with mode 0700, which would keep other users out.
	chmod(prefix.c_str(), 0755);
	Program install =
		Program::Run({CMAKE_COMMAND, "--install", BEVELK_BUILD_DIR, "--prefix", prefix});
	installed = install.status == 0;
	errors = install.output;
}

InstalledTree::~InstalledTree()
{
	std::error_code error;
	if (!prefix.empty())
		std::filesystem::remove_all(prefix, error);
}

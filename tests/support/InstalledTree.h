#pragma once

#include <string>

// The build installed by `cmake --install` into a fresh temporary prefix under /tmp that every
// user may read, so that a program run as another user (a daemon that refuses root) can run
// it too. Removed at the end.
class InstalledTree {
public:
	InstalledTree();
	~InstalledTree();
	InstalledTree(const InstalledTree&) = delete;
	InstalledTree& operator=(const InstalledTree&) = delete;

	// False when the install failed; Errors() then says why.
	bool Installed() const { return installed; }
	const std::string& Errors() const { return errors; }
	const std::string& Prefix() const { return prefix; }
	std::string Path(const std::string& relative) const { return prefix + "/" + relative; }

private:
	std::string prefix;
	bool installed = false;
	std::string errors;
};

#pragma once

#include <string>

// Takes write access to a directory away for one scope. Permissions do not bind root, so for root
// the directory is made immutable, where the filesystem and the process's capabilities allow.
class Unwritable {
public:
	explicit Unwritable(const std::string& directory);
	~Unwritable();
	Unwritable(const Unwritable&) = delete;
	Unwritable& operator=(const Unwritable&) = delete;

	bool Applied() const { return applied; }

private:
	std::string directory;
	bool applied = false;
};

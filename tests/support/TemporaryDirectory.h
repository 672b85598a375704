#pragma once

#include <string>

// A directory for one test's files, removed with its contents at the end.
class TemporaryDirectory {
public:
	TemporaryDirectory();
	~TemporaryDirectory();
	TemporaryDirectory(const TemporaryDirectory&) = delete;
	TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

	const std::string& Path() const { return path; }
	std::string File(const std::string& name) const { return path + "/" + name; }
	// Each entry's name, time of change and bytes, to tell that nothing touched the directory.
	std::string State() const;

private:
	std::string path;
};

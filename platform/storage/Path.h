#pragma once

#include <support/SupportDefs.h>

#include <string>

// An absolute path, kept normalised: relative paths are taken from the working directory, and
// ".", ".." and repeated slashes are resolved as text, so `normalize` asks for nothing more.
class BPath {
public:
	BPath() = default;
	BPath(const char* path, const char* leaf = nullptr, bool normalize = false);

	// A leaf must be one name: empty, ".", ".." or anything with a "/" is B_BAD_VALUE.
	status_t SetTo(const char* path, const char* leaf = nullptr, bool normalize = false);
	status_t Append(const char* leaf, bool normalize = false);
	void Unset();

	status_t InitCheck() const { return status; }
	// Both are NULL while the path is not initialised.
	const char* Path() const;
	const char* Leaf() const;

private:
	std::string path;
	status_t status = B_NO_INIT;
};

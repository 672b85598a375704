#pragma once

#include <support/SupportDefs.h>

#include <string>

// A name in an open directory. The storage kit reaches its files through these, so a directory
// that is renamed or replaced meanwhile cannot send a write elsewhere.
class FilePlace {
public:
	FilePlace() = default;
	~FilePlace();
	FilePlace(FilePlace&& other) noexcept;
	FilePlace& operator=(FilePlace&& other) noexcept;

	// Opens the directory of `path`, an absolute, normalised path; the place is its last name.
	status_t SetTo(const std::string& path);
	// Where the file of this place is: here, or where the name leads when it is a symbolic link
	// that the user could have made, which means that every link on the way is the user's own and
	// lies in a private directory (see DirectoryIsPrivate), and so does the place it ends at. The
	// file itself need not exist. Any other link gives B_NOT_ALLOWED, with what it is in *refusal.
	status_t Follow(FilePlace* file, std::string* refusal) const;

	// Only the user, or root, can change what the directory holds: it is theirs, nobody else may
	// write it, and a group may only if it is the user's private group (named after the user,
	// their primary group, with no other member listed and the primary group of no other user).
	bool DirectoryIsPrivate() const;

	int Directory() const { return directory; }
	const std::string& Leaf() const { return leaf; }
	// Paths for messages.
	std::string Path() const { return Beside(leaf); }
	std::string Beside(const std::string& name) const;

private:
	void Close();

	int directory = -1;
	std::string directoryPath;
	std::string leaf;
};

/*
 * Builds absolute paths and keeps them in one normal form, with a status beside the text. SetTo
 * makes the input absolute, normalises it and passes an optional leaf to Append, which can extend
 * the text directly because it accepts only a single plain name. A failure leaves the object
 * empty, and the accessors then return null.
 */
#include <storage/Path.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

bool IsLeaf(const char* leaf)
{
	return leaf[0] != '\0' && strcmp(leaf, ".") != 0 && strcmp(leaf, "..") != 0
		&& strchr(leaf, '/') == nullptr;
}

// `path` absolute; resolves ".", ".." and repeated slashes as text.
std::string Normalized(const std::string& path)
{
	std::vector<std::string> parts;
	size_t start = 0;
	// "/a//b/../c" yields the parts a and c, so "/a/c". A ".." with nothing before it is dropped:
	// "/.." is "/".
	while (start <= path.size()) {
		size_t end = path.find('/', start);
		if (end == std::string::npos)
			end = path.size();
		std::string part = path.substr(start, end - start);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(std::move(part));
		start = end + 1;
	}
	std::string normal;
	for (const std::string& part : parts)
		normal += "/" + part;
	return normal.empty() ? "/" : normal;
}

}  // namespace

BPath::BPath(const char* path, const char* leaf, bool normalize)
{
	SetTo(path, leaf, normalize);
}

status_t BPath::SetTo(const char* newPath, const char* leaf, bool normalize)
{
	Unset();
	if (newPath == nullptr || newPath[0] == '\0')
		return status = B_BAD_VALUE;
	std::string full = newPath;
	if (full[0] != '/') {
		std::error_code error;
		std::filesystem::path directory = std::filesystem::current_path(error);
		if (error)
			return status = B_ENTRY_NOT_FOUND;
		full = directory.string() + "/" + full;
	}
	path = Normalized(full);
	status = B_OK;
	return leaf == nullptr ? B_OK : Append(leaf, normalize);
}

status_t BPath::Append(const char* leaf, bool normalize)
{
	if (status != B_OK)
		return status;
	if (leaf == nullptr || !IsLeaf(leaf)) {
		Unset();
		return status = B_BAD_VALUE;
	}
	// The root already ends in a slash; another would give "//a".
	if (path != "/")
		path += "/";
	path += leaf;
	return B_OK;
}

void BPath::Unset()
{
	path.clear();
	status = B_NO_INIT;
}

const char* BPath::Path() const
{
	return status == B_OK ? path.c_str() : nullptr;
}

const char* BPath::Leaf() const
{
	// A normalised path contains a slash, so rfind succeeds; for "/" the result is an empty
	// string.
	return status == B_OK ? path.c_str() + path.rfind('/') + 1 : nullptr;
}

#pragma once

#include <storage/Node.h>

// An open file, reached through its attributes (BNode); its data is the attributes' store.
class BFile : public BNode {
public:
	BFile() = default;
	BFile(const char* path, uint32 openMode);

	// openMode: B_READ_ONLY, B_WRITE_ONLY or B_READ_WRITE, with B_CREATE_FILE to create a
	// missing file (mode 0600). Write modes lock the file for this pass (see BNode).
	status_t SetTo(const char* path, uint32 openMode);
};

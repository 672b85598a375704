#pragma once

#include <support/SupportDefs.h>

// Open modes of BFile::SetTo, with the meaning of the O_ flags of the same names.
enum : uint32 {
	B_READ_ONLY = 0,
	B_WRITE_ONLY = 1,
	B_READ_WRITE = 2,
	B_CREATE_FILE = 0x200,
};

// The type code and the size in bytes of one attribute.
struct attr_info {
	uint32 type = 0;
	off_t size = 0;
};

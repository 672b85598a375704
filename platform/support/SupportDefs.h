#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

typedef int8_t int8;
typedef uint8_t uint8;
typedef int16_t int16;
typedef uint16_t uint16;
typedef int32_t int32;
typedef uint32_t uint32;
typedef int64_t int64;
typedef uint64_t uint64;

typedef int32 status_t;
typedef int64 bigtime_t;
typedef uint32 type_code;
typedef int32 thread_id;
typedef int32 sem_id;
typedef int32 image_id;

// Status codes. Negative values are errors, as callers test `< 0` or `!= B_OK`.
enum : status_t {
	B_OK = 0,
	B_ERROR = -1,
	B_NO_MEMORY = -0x7fffffff,
	B_BAD_VALUE,
	B_BAD_INDEX,
	B_BAD_TYPE,
	B_NAME_NOT_FOUND,
	B_NO_INIT,
	B_TIMED_OUT,
	B_INTERRUPTED,
	B_WOULD_BLOCK,
	B_BAD_SEM_ID,
	B_BAD_THREAD_ID,
	B_NO_MORE_SEMS,
	B_NO_MORE_THREADS,
	B_ENTRY_NOT_FOUND,
	B_PERMISSION_DENIED,
	B_NOT_ALLOWED,
	B_BUSY,
	B_IO_ERROR,
	B_DEVICE_FULL,
	B_READ_ONLY_DEVICE,
	B_FILE_EXISTS,
	B_BAD_DATA,
	B_MISMATCHED_VALUES,
	B_UNSUPPORTED,
};

// Four-character codes ('fwcl') read as big-endian 32-bit numbers, as multi-character literals do.
constexpr uint32 four_cc(const char (&code)[5])
{
	return (uint32(uint8(code[0])) << 24) | (uint32(uint8(code[1])) << 16)
		| (uint32(uint8(code[2])) << 8) | uint32(uint8(code[3]));
}

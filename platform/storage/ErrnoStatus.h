/*
 * Folds errno values into the kit's fewer status codes, so callers cannot tell grouped errors
 * apart, such as a missing file from a parent that is not a directory.
 */
#pragma once

#include <support/SupportDefs.h>

#include <cerrno>

// The storage kit's status for a failed system call.
inline status_t StatusFromErrno(int error)
{
	switch (error) {
	case ENOENT:
	case ENOTDIR:
		return B_ENTRY_NOT_FOUND;
	case EACCES:
	case EPERM:
		return B_PERMISSION_DENIED;
	case EROFS:
		return B_READ_ONLY_DEVICE;
	case ENOSPC:
	case EDQUOT:
		return B_DEVICE_FULL;
	case EEXIST:
		return B_FILE_EXISTS;
	case ENOMEM:
		return B_NO_MEMORY;
	case EBUSY:
		return B_BUSY;
	case EINTR:
		return B_INTERRUPTED;
	case EINVAL:
	case EISDIR:
	case ELOOP:
	case ENAMETOOLONG:
		return B_BAD_VALUE;
	// Anything not listed, EMFILE for example, ends up here.
	default:
		return B_IO_ERROR;
	}
}

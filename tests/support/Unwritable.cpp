/*
 * Blocks writes to a directory on construction and gives them back on destruction, by mode bits
 * for ordinary users and by the inode's immutable flag for root. `applied` records whether the
 * change took hold.
 */
#include "Unwritable.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

Unwritable::Unwritable(const std::string& directory) : directory(directory)
{
	if (geteuid() != 0) {
		applied = chmod(directory.c_str(), 0500) == 0;
		return;
	}
	int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
	int flags = 0;
	// The present flags are read first and the immutable bit is added to them, since the set call
	// replaces the whole set.
	applied = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
		&& (flags |= FS_IMMUTABLE_FL, ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
	if (fd >= 0)
		close(fd);
}

Unwritable::~Unwritable()
{
	// Nothing was changed, so there is nothing to restore.
	if (!applied)
		return;
	if (geteuid() != 0) {
		chmod(directory.c_str(), 0700);
		return;
	}
	int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
	int flags = 0;
	if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
		flags &= ~FS_IMMUTABLE_FL;
		ioctl(fd, FS_IOC_SETFLAGS, &flags);
	}
	close(fd);
}

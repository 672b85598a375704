#pragma once

#include <support/SupportDefs.h>

#include <string>

// How long a writer waits for another program to release a lock before it gives up.
inline constexpr bigtime_t kLockWaitLimit = 5000000;

// Takes the exclusive flock of `fd`, the lock file at `path`. While another process holds it,
// waits at most kLockWaitLimit, and tells the user after a moment which process that is; gives
// B_TIMED_OUT when the holder keeps it, B_INTERRUPTED when interrupt_storage_waits ends the wait.
// Waits on the real clock, whatever clock the kernel kit runs on.
status_t LockExclusively(int fd, const std::string& path);

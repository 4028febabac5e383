// Who may replace an existing file on a POSIX system: the rule every file
// this system replaces (documents, result lists, the tool's report) follows.
#pragma once

#include <sys/stat.h>

namespace tovrel {

// Whether the caller could open the existing regular file `name` (relative
// to the folder dirfd, or AT_FDCWD; lstat or fstat gave st) for writing.
// Root passes every permission check, so for root the mode bits decide as
// they would for anyone else: root may not replace a user's file that the
// user has not opened to root's class. Any thread.
bool CallerMayWrite(int dirfd, const char* name, const struct stat& st);

}  // namespace tovrel

/*
 * Decides write permission, for ordinary callers by asking the system and for root by the mode
 * bits of one class: owner, else group, else others.
 */
#include "platform/ReplaceRule.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace tovrel {

namespace {

bool InGroup(gid_t gid) {
    // The effective group is tested separately because getgroups need not list it.
    if (gid == ::getegid())
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

}  // namespace

bool CallerMayWrite(int dirfd, const char* name, const struct stat& st) {
    // AT_EACCESS checks the effective ids instead of the real ones.
    if (::geteuid() != 0)
        return ::faccessat(dirfd, name, W_OK, AT_EACCESS) == 0;
    // The first matching class decides alone: a root-owned file of mode 0464 is refused despite
    // its group write bit.
    if (st.st_uid == 0)
        return (st.st_mode & S_IWUSR) != 0;
    if (InGroup(st.st_gid))
        return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace tovrel

/*
 * Checks with lstat whether a path is a directory owned by the effective user that neither group
 * nor others may write, and whether an entry belongs to that user.
 */
#include "platform/linux/private_directory.hpp"

#include <cerrno>
#include <unistd.h>

namespace varo::platform::linux_host {

bool madeByThisUser(const struct stat& entry) {
    return entry.st_uid == ::geteuid();
}

int checkPrivateDirectory(const std::filesystem::path& directory) {
    struct stat info {};
    if (::lstat(directory.c_str(), &info) != 0) {
        return errno;
    }
    // Mask 022 picks the group and other write bits; a symlink fails S_ISDIR because lstat does
    // not follow it.
    if (!S_ISDIR(info.st_mode) || !madeByThisUser(info) || (info.st_mode & 022) != 0) {
        return EPERM;
    }
    return 0;
}

} // namespace varo::platform::linux_host

#pragma once
// The directories under $VARO_WINROOT/run where programs of one user meet (DDE sockets, window
// captions). What lies there is believed only when no one else could have put it there: the
// directory is this user's and no one else may write it, and an entry counts only when this
// user made it.
#include <filesystem>
#include <sys/stat.h>

namespace varo::platform::linux_host {

// 0 when the directory is one of this user's that no one else may write; else an errno value:
// ENOENT when it does not exist, EPERM when it is no directory, belongs to someone else or others
// may write it, or the error that kept it from being examined.
int checkPrivateDirectory(const std::filesystem::path& directory);

// True when this user made the entry (as lstat() describes it).
bool madeByThisUser(const struct stat& entry);

} // namespace varo::platform::linux_host

#pragma once
// Readings from /proc that several parts of the Linux layer need.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>

namespace varo::platform::linux_host {

// When a living process with this id started, in clock ticks since boot; nothing when there is
// no such process or it has ended (a zombie). The pair (pid, start time) names one process for
// good, even after the id has been given to another.
std::optional<std::uint64_t> processStartTime(pid_t pid);

// The value of a "Name:   1234 kB" line of a /proc file (meminfo, self/status) in bytes.
std::optional<std::uint64_t> procKilobytes(const char* file, std::string_view name);

// True when a process of this user holds a file open at or below the directory (a canonical
// host path), this process included. Processes whose open files cannot be read do not count.
bool userHasOpenFilesBelow(const std::filesystem::path& directory);

// True when a process of this host, this one included, holds the file of the descriptor open for
// writing (or reading and writing), as far as /proc shows it: the open is found by the file's
// device and inode, processes whose open files cannot be read (those of other users, unless we are
// root) do not count, and a writer on another host of a network file system cannot be seen at all.
bool openForWritingOnThisHost(int descriptor);

} // namespace varo::platform::linux_host

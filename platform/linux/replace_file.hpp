#pragma once
// Rewriting a file so that a crash, or a reader at the same moment, sees either the old or the new
// content, never a part of one.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>

namespace varo::platform::linux_host {

// Writes all bytes to the descriptor, going on after a partial write or a signal; false (with
// errno set) when a write fails.
bool writeAll(int fd, std::string_view bytes);

// The whole content of a regular file; nullopt when it does not exist, and also when it cannot be
// read or is not a regular file (then failure, when given, holds the reason; it is cleared
// otherwise).
std::optional<std::string> readWholeFile(const std::filesystem::path& file,
                                         std::error_code* failure = nullptr);

// Makes a new temporary file for the target beside it, named as
// platform/common/temporary_name.hpp gives it (hidden from listings by the leading dot), for
// writing with the given permission bits. The descriptor, or -1 with errno set.
int createTemporaryBeside(const std::filesystem::path& target, mode_t mode,
                          std::filesystem::path& temporary);

// Removes the temporary files of the target that processes which no longer run left behind (a
// crash or a kill before their rename). Files of processes that still run may be in the middle
// of their own replace and stay.
void removeLeftTemporaries(const std::filesystem::path& target);

// Writes the bytes to a new file beside the target, flushes it to disk and renames it over the
// target. The file keeps its permission bits; a symbolic link is followed and its target
// replaced. False when any step fails; the target is then unchanged. After a replace the
// temporary files of the same target that processes which no longer run left behind (a crash
// before their rename) are removed.
bool replaceFile(const std::filesystem::path& file, std::string_view bytes);

} // namespace varo::platform::linux_host

#pragma once
// Where the platform finds its Windows view during a test: on Linux the scratch directory
// becomes VARO_WINROOT; on Windows nothing changes.
#include <filesystem>
#include <string>

namespace varo::test {

void useWindowsRoot(const std::filesystem::path& root, std::string& previous, bool& hadPrevious);
void restoreWindowsRoot(const std::string& previous, bool hadPrevious);
// The Windows path of a host directory, with a trailing backslash.
std::string windowsPathOf(const std::filesystem::path& directory);

} // namespace varo::test

#include "tests/support/windows_root.hpp"

namespace varo::test {

void useWindowsRoot(const std::filesystem::path&, std::string&, bool&) {}
void restoreWindowsRoot(const std::string&, bool) {}

std::string windowsPathOf(const std::filesystem::path& directory) {
    std::string path = directory.string();
    if (path.back() != '\\') {
        path += '\\';
    }
    return path;
}

} // namespace varo::test

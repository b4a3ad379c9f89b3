#include "tests/support/windows_root.hpp"

#include <cstdlib>

namespace varo::test {

void useWindowsRoot(const std::filesystem::path& root, std::string& previous, bool& hadPrevious) {
    const char* current = std::getenv("VARO_WINROOT");
    hadPrevious = current != nullptr;
    previous = current ? current : "";
    setenv("VARO_WINROOT", root.c_str(), 1);
}

void restoreWindowsRoot(const std::string& previous, bool hadPrevious) {
    if (hadPrevious) {
        setenv("VARO_WINROOT", previous.c_str(), 1);
    } else {
        unsetenv("VARO_WINROOT");
    }
}

// z: maps to / in every fresh Windows root, so any host directory is Z: + its path.
std::string windowsPathOf(const std::filesystem::path& directory) {
    std::string path = "Z:" + directory.string();
    for (char& c : path) {
        if (c == '/') {
            c = '\\';
        }
    }
    if (path.back() != '\\') {
        path += '\\';
    }
    return path;
}

} // namespace varo::test

// The runtime's default directory and search path, and the file-existence test that uses them.
#include "platform/files.hpp"

#include "platform/text.hpp"

#include <mutex>

namespace varo::platform {

namespace {

struct LookupSettings {
    std::mutex mutex;
    std::string defaultDirectory;
    std::string searchPath;
};

LookupSettings& settings() {
    static LookupSettings instance;
    return instance;
}

bool hasDirectoryPart(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

// A directory as set by start-up ("G:\VARO", "G:\" or "G:") joined with a plain name. A bare
// drive stands for its root, as the directory the user wrote before its backslash was cut.
std::string inDirectory(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path += '\\';
    }
    return path + std::string(name);
}

} // namespace

void setDefaultDirectory(std::string_view directory) {
    std::lock_guard lock(settings().mutex);
    settings().defaultDirectory = directory;
}

std::string defaultDirectory() {
    std::lock_guard lock(settings().mutex);
    return settings().defaultDirectory;
}

void setSearchPath(std::string_view path) {
    std::lock_guard lock(settings().mutex);
    settings().searchPath = path;
}

std::string searchPath() {
    std::lock_guard lock(settings().mutex);
    return settings().searchPath;
}

bool fileLookup(std::string_view name) {
    if (name.empty()) {
        return false;
    }
    if (hasDirectoryPart(name)) {
        return fileExists(name);
    }
    const std::string first = defaultDirectory();
    if (fileExists(first.empty() ? std::string(name) : inDirectory(first, name))) {
        return true;
    }
    const std::string path = searchPath();
    std::string_view rest = path;
    while (!rest.empty()) {
        const auto end = rest.find(';');
        const std::string directory = trim(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (!directory.empty() && fileExists(inDirectory(directory, name))) {
            return true;
        }
    }
    return false;
}

} // namespace varo::platform

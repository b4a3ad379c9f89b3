// The current, program and Windows directories, path forms and the environment on Linux.
#include "platform/common/file_error.hpp"
#include "platform/files.hpp"
#include "platform/linux/host_file.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

extern char** environ;

namespace varo::platform {

namespace fs = std::filesystem;

char currentDrive() {
    const std::string current = linux_host::currentWindowsDirectory();
    return current.empty() ? 'Z' : current[0];
}

std::string currentDirectory() {
    const std::string current = linux_host::currentWindowsDirectory();
    return current.size() > 3 ? current.substr(3) : std::string();
}

bool setCurrentDirectory(std::string_view path) {
    const fs::path host = linux_host::toHost(path);
    if (!host.empty() && ::chdir(host.c_str()) == 0) {
        detail::setLastFileError(0);
        return true;
    }
    detail::setLastFileError(host.empty() ? winerror::pathNotFound
                                          : linux_host::windowsError(errno, host));
    return false;
}

std::string programDirectory() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    std::string directory = linux_host::toWindows(executable.parent_path());
    if (!directory.ends_with('\\')) {
        directory += '\\';
    }
    return directory;
}

std::string windowsDirectory() {
    return "C:\\WINDOWS";
}

std::string absolutePath(std::string_view path) {
    return linux_host::absoluteWindowsPath(path);
}

std::string hostPath(std::string_view path) {
    return linux_host::toHost(path).string();
}

std::optional<std::string> environment(std::string_view name) {
    if (name.empty() || name.find('=') != std::string_view::npos) {
        return std::nullopt;
    }
    if (const char* exact = std::getenv(std::string(name).c_str())) {
        return utf8ToAnsi(exact);
    }
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable = *entry;
        const auto equals = variable.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoreCase(variable.substr(0, equals), name)) {
            return utf8ToAnsi(variable.substr(equals + 1));
        }
    }
    return std::nullopt;
}

} // namespace varo::platform

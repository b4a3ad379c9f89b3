// The current, program and Windows directories, path forms and the environment on Windows.
#include "platform/files.hpp"
#include "platform/win32/win32_error.hpp"

#include <cctype>

namespace varo::platform {

namespace {

// Calls a Win32 function that fills a buffer and tells the length it needs when it is short.
template <typename Fill> std::string filledBuffer(Fill fill) {
    std::string buffer(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length + 1);
    }
}

std::string currentPath() {
    return filledBuffer([](char* data, DWORD size) { return GetCurrentDirectoryA(size, data); });
}

} // namespace

char currentDrive() {
    const std::string current = currentPath();
    return current.size() >= 2 && current[1] == ':'
               ? static_cast<char>(std::toupper(static_cast<unsigned char>(current[0])))
               : '\0';
}

std::string currentDirectory() {
    const std::string current = currentPath();
    return current.size() > 3 && current[1] == ':' ? current.substr(3) : std::string();
}

bool setCurrentDirectory(std::string_view path) {
    return win32::reportWin32(SetCurrentDirectoryA(std::string(path).c_str()));
}

std::string programDirectory() {
    // GetModuleFileNameA truncates silently; a full buffer means it needs more room.
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string windowsDirectory() {
    return filledBuffer([](char* data, DWORD size) { return GetWindowsDirectoryA(data, size); });
}

std::string absolutePath(std::string_view path) {
    const std::string name(path);
    return filledBuffer([&name](char* data, DWORD size) {
        return GetFullPathNameA(name.c_str(), size, data, nullptr);
    });
}

std::string hostPath(std::string_view path) {
    return std::string(path);
}

std::optional<std::string> environment(std::string_view name) {
    const std::string key(name);
    SetLastError(0);
    std::string value = filledBuffer([&key](char* data, DWORD size) {
        return GetEnvironmentVariableA(key.c_str(), data, size);
    });
    if (value.empty() && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return std::nullopt;
    }
    return value;
}

} // namespace varo::platform

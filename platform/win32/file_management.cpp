// Existence tests, copy, rename, erase and new directories on Windows.
#include "platform/files.hpp"
#include "platform/win32/win32_error.hpp"

#include <string>

namespace varo::platform {

namespace {

bool hasAttributes(std::string_view path, bool directory) {
    const DWORD attributes = GetFileAttributesA(std::string(path).c_str());
    if (!win32::reportWin32(attributes != INVALID_FILE_ATTRIBUTES)) {
        return false;
    }
    return detail::reportFile(((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == directory,
                              winerror::fileNotFound);
}

} // namespace

bool fileExists(std::string_view path) {
    return hasAttributes(path, false);
}

bool directoryExists(std::string_view path) {
    return hasAttributes(path, true);
}

bool copyFile(std::string_view from, std::string_view to) {
    return win32::reportWin32(CopyFileA(std::string(from).c_str(), std::string(to).c_str(), FALSE));
}

bool replaceWithCopy(std::string_view from, std::string_view to) {
    const std::string target(to);
    const std::size_t slash = target.find_last_of("\\/:");
    std::string directory = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    char temporary[MAX_PATH] = {};
    if (GetTempFileNameA(directory.c_str(), "VAR", 0, temporary) == 0) {
        // A directory that is not there is told as a copy tells it.
        const DWORD error = GetLastError();
        detail::setLastFileError(error == ERROR_DIRECTORY ? winerror::pathNotFound : error);
        return false;
    }
    // CopyFile keeps the source's time of the last write; the move puts the whole copy in place.
    const bool ok =
        CopyFileA(std::string(from).c_str(), temporary, FALSE) &&
        MoveFileExA(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD error = GetLastError();
    if (!ok) {
        DeleteFileA(temporary);
        SetLastError(error);
    }
    return win32::reportWin32(ok);
}

bool renameFile(std::string_view from, std::string_view to) {
    return win32::reportWin32(MoveFileA(std::string(from).c_str(), std::string(to).c_str()));
}

bool eraseFile(std::string_view path) {
    return win32::reportWin32(DeleteFileA(std::string(path).c_str()));
}

bool makeDirectory(std::string_view path) {
    return win32::reportWin32(CreateDirectoryA(std::string(path).c_str(), nullptr));
}

} // namespace varo::platform

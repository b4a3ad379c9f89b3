// Directory listings of a name or a wildcard pattern on Windows.
#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/win32/win32_error.hpp"

namespace varo::platform {

namespace {

DirectoryEntry entryOf(const WIN32_FIND_DATAA& found) {
    FILETIME local{};
    SYSTEMTIME time{};
    FileTimeToLocalFileTime(&found.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &time);
    DirectoryEntry entry;
    entry.name = found.cFileName;
    entry.size = (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow;
    entry.date = Date::fromYmd(time.wYear, time.wMonth, time.wDay);
    entry.time = timeText(LocalTime{{}, time.wHour, time.wMinute, time.wSecond, 0});
    return entry;
}

} // namespace

std::vector<DirectoryEntry> listDirectory(std::string_view pattern) {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(std::string(pattern).c_str(), &found);
    if (!win32::reportWin32(search != INVALID_HANDLE_VALUE)) {
        return entries;
    }
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            entries.push_back(entryOf(found));
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    detail::reportFile(!entries.empty(), winerror::fileNotFound);
    return entries;
}

} // namespace varo::platform

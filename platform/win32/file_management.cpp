// Existence tests, copy, rename, erase and new directories on Windows.
#include "platform/clock.hpp"
#include "platform/common/replace_copy.hpp"
#include "platform/common/temporary_name.hpp"
#include "platform/files.hpp"
#include "platform/win32/win32_error.hpp"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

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

// Closes a handle when it goes out of scope.
struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
};

bool processRuns(unsigned long id) {
    if (id > MAXDWORD) {
        return false;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) {
        return GetLastError() == ERROR_ACCESS_DENIED; // a process of another user
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// Removes the temporary files of the target that copies of processes which no longer run left
// behind (killed before their rename). A running copy holds its file and may be in the middle
// of its own replace, so its file stays.
void removeLeftTemporaries(const std::string& directory, const std::string& name) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((directory + "." + name + ".*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const auto writer = detail::writerOfTemporary(found.cFileName, name);
        if (writer && !processRuns(*writer)) {
            DeleteFileA((directory + found.cFileName).c_str());
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

// A new temporary file for the target beside it, for writing and shared with no one.
HANDLE createTemporaryBeside(const std::string& directory, const std::string& name,
                             std::string& temporary) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temporary =
            directory + detail::temporaryName(name, GetCurrentProcessId(), counter.fetch_add(1));
        const HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) {
            return file;
        }
    }
}

ULONGLONG ticksOf(const FILETIME& time) {
    return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// What shows a change of the copy's source: its size and its time of the last write.
bool sameVersion(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.nFileSizeHigh == b.nFileSizeHigh && a.nFileSizeLow == b.nFileSizeLow &&
           ticksOf(a.ftLastWriteTime) == ticksOf(b.ftLastWriteTime);
}

// A file's time of the last write comes from a clock that moves in ticks of up to 16 ms, so a
// write in the same tick as the source's last write would leave it as it is. The copy therefore
// starts only once that write lies a little in the past. A source whose time lies ahead of our
// clock (another machine's clock on a share) is copied after a short bound all the same.
void waitUntilTheLastWriteIsPast(HANDLE source) {
    constexpr ULONGLONG margin = 500'000; // 50 ms in 100 ns, several ticks
    for (int round = 0; round < 20; ++round) {
        BY_HANDLE_FILE_INFORMATION state{};
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        if (!GetFileInformationByHandle(source, &state) ||
            ticksOf(now) >= ticksOf(state.ftLastWriteTime) + margin) {
            return;
        }
        clock().sleep(std::chrono::milliseconds(5));
    }
}

// Copies from the current offset of from to the end, calling the test seam after each chunk.
bool copyContent(HANDLE from, HANDLE to) {
    std::vector<char> buffer(65536);
    std::uint64_t copied = 0;
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        DWORD put = 0;
        if (!WriteFile(to, buffer.data(), got, &put, nullptr)) {
            return false;
        }
        if (put != got) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        copied += got;
        detail::afterCopyChunk(copied);
    }
}

using detail::CopyAttempt;

// One copy of the source, from its start, into a new temporary file, which takes the target's
// name when the source stayed as it was throughout. The copy gets the source's times as they
// were before the copy.
CopyAttempt copyOnce(HANDLE source, const std::string& directory, const std::string& name,
                     const std::string& target) {
    BY_HANDLE_FILE_INFORMATION before{};
    const LARGE_INTEGER start{};
    if (!GetFileInformationByHandle(source, &before) ||
        !SetFilePointerEx(source, start, nullptr, FILE_BEGIN)) {
        win32::reportWin32(false);
        return CopyAttempt::failed;
    }
    std::string temporary;
    Handle copy{createTemporaryBeside(directory, name, temporary)};
    if (!win32::reportWin32(copy.value != INVALID_HANDLE_VALUE)) {
        return CopyAttempt::failed;
    }
    bool ok = copyContent(source, copy.value) &&
              SetFileTime(copy.value, nullptr, &before.ftLastAccessTime, &before.ftLastWriteTime) &&
              FlushFileBuffers(copy.value);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(std::exchange(copy.value, INVALID_HANDLE_VALUE));
    BY_HANDLE_FILE_INFORMATION after{};
    if (ok && !(GetFileInformationByHandle(source, &after) && sameVersion(before, after))) {
        DeleteFileA(temporary.c_str());
        return CopyAttempt::sourceChanged;
    }
    if (ok && !MoveFileExA(temporary.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temporary.c_str());
        detail::setLastFileError(error);
        return CopyAttempt::failed;
    }
    return CopyAttempt::done;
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
    // The source is held so that no Windows program writes it meanwhile; writers that ignore
    // sharing (a copy from another machine through a server that does not keep it) are seen by
    // the check of its size and time.
    const Handle source{CreateFileA(std::string(from).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)};
    if (!win32::reportWin32(source.value != INVALID_HANDLE_VALUE)) {
        return false;
    }
    const std::string target(to);
    const std::size_t slash = target.find_last_of("\\/:");
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = target.substr(directory.size());
    // A copy killed half-way leaves its temporary file; clearing it first also gives its disk
    // space back to this copy.
    removeLeftTemporaries(directory, name);
    waitUntilTheLastWriteIsPast(source.value);
    return detail::copyWhileTheSourceHolds(
               [&] { return copyOnce(source.value, directory, name, target); }) &&
           win32::reportWin32(true);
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

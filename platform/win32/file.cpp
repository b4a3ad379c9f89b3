#include "platform/files.hpp"
#include "platform/win32/win32_error.hpp"

#include <utility>

namespace varo::platform {

namespace {

// Rename and erase stay refused while we hold a file: FILE_SHARE_DELETE is never granted.
DWORD shareFlags(Share share) {
    switch (share) {
    case Share::denyNone:
        return FILE_SHARE_READ | FILE_SHARE_WRITE;
    case Share::denyWrite:
        return FILE_SHARE_READ;
    case Share::denyAll:
        break;
    }
    return 0;
}

DWORD accessFlags(Access access) {
    switch (access) {
    case Access::read:
        return GENERIC_READ;
    case Access::write:
        return GENERIC_WRITE;
    case Access::readWrite:
        break;
    }
    return GENERIC_READ | GENERIC_WRITE;
}

HANDLE openHandle(std::string_view path, Access access, Share share, DWORD disposition) {
    const HANDLE handle =
        CreateFileA(std::string(path).c_str(), accessFlags(access), shareFlags(share), nullptr,
                    disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    win32::reportWin32(handle != INVALID_HANDLE_VALUE);
    return handle;
}

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

File File::open(std::string_view path, Access access, Share share) {
    File file;
    file.handle_ = reinterpret_cast<std::intptr_t>(openHandle(path, access, share, OPEN_EXISTING));
    return file;
}

File File::create(std::string_view path, Share share) {
    File file;
    file.handle_ =
        reinterpret_cast<std::intptr_t>(openHandle(path, Access::readWrite, share, CREATE_ALWAYS));
    return file;
}

File File::createNew(std::string_view path, Share share) {
    File file;
    file.handle_ =
        reinterpret_cast<std::intptr_t>(openHandle(path, Access::readWrite, share, CREATE_NEW));
    return file;
}

bool File::isOpen() const {
    return asHandle(handle_) != INVALID_HANDLE_VALUE;
}

void File::close() {
    if (isOpen()) {
        CloseHandle(asHandle(std::exchange(handle_, -1)));
    }
}

std::int64_t File::seek(std::int64_t offset) {
    LARGE_INTEGER distance{}, position{};
    distance.QuadPart = offset;
    if (!win32::reportWin32(SetFilePointerEx(asHandle(handle_), distance, &position, FILE_BEGIN))) {
        return -1;
    }
    return position.QuadPart;
}

std::int64_t File::seekEnd() {
    LARGE_INTEGER distance{}, position{};
    if (!win32::reportWin32(SetFilePointerEx(asHandle(handle_), distance, &position, FILE_END))) {
        return -1;
    }
    return position.QuadPart;
}

std::size_t File::write(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1u << 30));
        DWORD count = 0;
        if (!win32::reportWin32(
                WriteFile(asHandle(handle_), bytes.data() + written, chunk, &count, nullptr)) ||
            count == 0) {
            break;
        }
        written += count;
    }
    return written;
}

std::string File::read(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - filled, 1u << 30));
        DWORD got = 0;
        if (!win32::reportWin32(
                ReadFile(asHandle(handle_), bytes.data() + filled, chunk, &got, nullptr)) ||
            got == 0) {
            break;
        }
        filled += got;
    }
    bytes.resize(filled);
    return bytes;
}

bool File::truncate(std::uint64_t length) {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(length);
    return win32::reportWin32(SetFilePointerEx(asHandle(handle_), distance, nullptr, FILE_BEGIN)) &&
           win32::reportWin32(SetEndOfFile(asHandle(handle_)));
}

namespace {
OVERLAPPED rangeStart(std::uint64_t offset) {
    OVERLAPPED overlapped{};
    overlapped.Offset = static_cast<DWORD>(offset);
    overlapped.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return overlapped;
}
} // namespace

bool File::tryLockRange(std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED overlapped = rangeStart(offset);
    return win32::reportWin32(
        LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   static_cast<DWORD>(length), static_cast<DWORD>(length >> 32), &overlapped));
}

bool File::unlockRange(std::uint64_t offset, std::uint64_t length) {
    OVERLAPPED overlapped = rangeStart(offset);
    return win32::reportWin32(UnlockFileEx(asHandle(handle_), 0, static_cast<DWORD>(length),
                                           static_cast<DWORD>(length >> 32), &overlapped));
}

} // namespace varo::platform

#include "platform/common/file_error.hpp"
#include "platform/files.hpp"
#include "platform/linux/host_file.hpp"
#include "platform/linux/windows_root.hpp"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace varo::platform {

File File::open(std::string_view path, Access access, Share share) {
    File file;
    file.handle_ = linux_host::openHostFile(linux_host::toHost(path), access, share,
                                            linux_host::Disposition::openExisting);
    return file;
}

File File::create(std::string_view path, Share share) {
    File file;
    file.handle_ = linux_host::openHostFile(linux_host::toHost(path), Access::readWrite, share,
                                            linux_host::Disposition::createAlways);
    return file;
}

File File::createNew(std::string_view path, Share share) {
    File file;
    file.handle_ = linux_host::openHostFile(linux_host::toHost(path), Access::readWrite, share,
                                            linux_host::Disposition::createNew);
    return file;
}

bool File::isOpen() const {
    return handle_ >= 0;
}

void File::close() {
    if (handle_ >= 0) {
        ::close(static_cast<int>(std::exchange(handle_, -1)));
    }
}

namespace {
std::int64_t reportedPosition(off_t position) {
    detail::reportFile(position >= 0, winerror::generalFailure);
    return position;
}
} // namespace

std::int64_t File::seek(std::int64_t offset) {
    if (offset < 0) {
        detail::setLastFileError(winerror::generalFailure);
        return -1;
    }
    return reportedPosition(::lseek(static_cast<int>(handle_), offset, SEEK_SET));
}

std::int64_t File::seekEnd() {
    return reportedPosition(::lseek(static_cast<int>(handle_), 0, SEEK_END));
}

std::size_t File::write(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(static_cast<int>(handle_), bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            detail::setLastFileError(errno == ENOSPC || errno == EFBIG ? winerror::diskFull
                                                                       : winerror::generalFailure);
            return written;
        }
        written += static_cast<std::size_t>(count);
    }
    detail::setLastFileError(0);
    return written;
}

std::string File::read(std::size_t count) {
    std::string bytes(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got =
            ::read(static_cast<int>(handle_), bytes.data() + filled, count - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            detail::reportFile(got == 0, winerror::generalFailure);
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

bool File::truncate(std::uint64_t length) {
    const auto end = static_cast<off_t>(length);
    if (::ftruncate(static_cast<int>(handle_), end) != 0) {
        detail::setLastFileError(winerror::generalFailure);
        return false;
    }
    return reportedPosition(::lseek(static_cast<int>(handle_), end, SEEK_SET)) >= 0;
}

namespace {
// Open-file-description locks belong to the open file, not to the process: two opens of one
// table in this process exclude each other as two handles do on Windows.
bool setRangeLock(std::intptr_t handle, short type, std::uint64_t offset, std::uint64_t length) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(offset);
    range.l_len = static_cast<off_t>(length);
    if (::fcntl(static_cast<int>(handle), F_OFD_SETLK, &range) == 0) {
        detail::setLastFileError(0);
        return true;
    }
    detail::setLastFileError(errno == EAGAIN || errno == EACCES ? winerror::lockViolation
                             : errno == EBADF                   ? winerror::accessDenied
                                                                : winerror::generalFailure);
    return false;
}
} // namespace

bool File::tryLockRange(std::uint64_t offset, std::uint64_t length) {
    return setRangeLock(handle_, F_WRLCK, offset, length);
}

bool File::unlockRange(std::uint64_t offset, std::uint64_t length) {
    return setRangeLock(handle_, F_UNLCK, offset, length);
}

} // namespace varo::platform

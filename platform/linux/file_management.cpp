// Existence tests, copy, rename, erase and new directories on Linux.
#include "platform/common/file_error.hpp"
#include "platform/files.hpp"
#include "platform/linux/host_file.hpp"
#include "platform/linux/windows_root.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform {

namespace fs = std::filesystem;

namespace {

bool failed(int error, const fs::path& host) {
    detail::setLastFileError(linux_host::windowsError(error, host));
    return false;
}

bool succeeded() {
    detail::setLastFileError(0);
    return true;
}

bool hasType(std::string_view path, bool directory) {
    const fs::path host = linux_host::toHost(path);
    struct stat status {};
    if (host.empty() || ::stat(host.c_str(), &status) != 0) {
        return failed(host.empty() ? ENOTDIR : errno, host);
    }
    if (directory ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)) {
        return failed(ENOENT, host);
    }
    return succeeded();
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) {
            ::close(value);
        }
    }
};

bool copyContent(int from, int to) {
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::write(to, buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                return false;
            }
            done += put < 0 ? 0 : put;
        }
    }
}

// Renames without replacing an existing target, atomically where the file system allows it.
int renameWithoutReplacing(const fs::path& source, const fs::path& target) {
    const int result =
        ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result == 0 || errno != EINVAL) {
        return result;
    }
    struct stat status {};
    if (::lstat(target.c_str(), &status) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(source.c_str(), target.c_str());
}

} // namespace

bool fileExists(std::string_view path) {
    return hasType(path, false);
}

bool directoryExists(std::string_view path) {
    return hasType(path, true);
}

bool copyFile(std::string_view from, std::string_view to) {
    using linux_host::Disposition;
    const fs::path source = linux_host::toHost(from);
    const Descriptor input{linux_host::openHostFile(source, Access::read, Share::denyWrite,
                                                    Disposition::openExisting)};
    if (input.value < 0) {
        return false;
    }
    const fs::path target = linux_host::toHost(to);
    const Descriptor output{
        linux_host::openHostFile(target, Access::write, Share::denyAll, Disposition::createAlways)};
    if (output.value < 0) {
        return false;
    }
    if (!copyContent(input.value, output.value)) {
        return failed(errno, target);
    }
    struct stat status {};
    if (::fstat(input.value, &status) == 0) {
        const timespec times[2] = {status.st_atim, status.st_mtim};
        ::futimens(output.value, times);
    }
    return succeeded();
}

bool renameFile(std::string_view from, std::string_view to) {
    const fs::path source = linux_host::toHost(from);
    const fs::path target = linux_host::toHost(to);
    const linux_host::ExclusiveHold hold(source);
    if (hold.refused()) {
        return detail::reportFile(false, winerror::sharingViolation);
    }
    if (renameWithoutReplacing(source, target) == 0) {
        return succeeded();
    }
    if (errno == ENOENT && ::access(source.c_str(), F_OK) != 0) {
        return failed(ENOENT, source);
    }
    return failed(errno, target);
}

bool eraseFile(std::string_view path) {
    const fs::path host = linux_host::toHost(path);
    const linux_host::ExclusiveHold hold(host);
    if (hold.refused()) {
        return detail::reportFile(false, winerror::sharingViolation);
    }
    if (::unlink(host.c_str()) != 0) {
        return failed(errno, host);
    }
    return succeeded();
}

bool makeDirectory(std::string_view path) {
    const fs::path host = linux_host::toHost(path);
    if (::mkdir(host.c_str(), 0777) != 0) {
        return failed(errno, host);
    }
    return succeeded();
}

} // namespace varo::platform

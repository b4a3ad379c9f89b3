// Existence tests, copy, rename, erase and new directories on Linux.
#include "platform/common/file_error.hpp"
#include "platform/files.hpp"
#include "platform/linux/host_file.hpp"
#include "platform/linux/windows_root.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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

// Makes a new temporary file beside the target, hidden from directory listings by its leading
// dot; the descriptor, or -1 with errno set.
int createTemporaryBeside(const fs::path& target, mode_t mode, fs::path& temporary) {
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temporary = target.parent_path() /
                    ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                     std::to_string(counter.fetch_add(1)) + ".tmp");
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
}

// The source of a copy, held so that nobody writes it meanwhile; -1 with lastFileError() set.
int openCopySource(std::string_view from) {
    return linux_host::openHostFile(linux_host::toHost(from), Access::read, Share::denyWrite,
                                    linux_host::Disposition::openExisting);
}

// Gives the copy the source's times of the last access and write; false with errno set.
bool copyTimes(int source, int copy) {
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        return false;
    }
    const timespec times[2] = {status.st_atim, status.st_mtim};
    return ::futimens(copy, times) == 0;
}

// Fills the temporary file with the source's bytes and its times and makes them durable; false
// with errno set when a step fails.
bool fillCopy(int source, int copy) {
    return copyContent(source, copy) && copyTimes(source, copy) && ::fsync(copy) == 0;
}

void syncDirectory(const fs::path& directory) {
    const Descriptor fd{::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (fd.value >= 0) {
        ::fsync(fd.value);
    }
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
    const Descriptor input{openCopySource(from)};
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
    copyTimes(input.value, output.value);
    return succeeded();
}

bool replaceWithCopy(std::string_view from, std::string_view to) {
    const Descriptor input{openCopySource(from)};
    if (input.value < 0) {
        return false;
    }
    fs::path target = linux_host::toHost(to);
    if (target.parent_path().empty()) {
        target = "." / target;
    }
    // The copy takes the permissions of the program it replaces (its execute bits above all).
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    fs::path temporary;
    Descriptor copy{createTemporaryBeside(target, 0666, temporary)};
    if (copy.value < 0) {
        return failed(errno, target);
    }
    bool ok = fillCopy(input.value, copy.value) &&
              (!targetExists || ::fchmod(copy.value, existing.st_mode & 07777) == 0);
    int error = ok ? 0 : errno;
    if (::close(std::exchange(copy.value, -1)) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok) {
        const linux_host::ExclusiveHold hold(target);
        if (hold.refused()) {
            ::unlink(temporary.c_str());
            return detail::reportFile(false, winerror::sharingViolation);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return failed(error, target);
    }
    syncDirectory(target.parent_path());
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

/*
 * Replaces a file in one step by writing the new bytes to a fresh temporary beside it, flushing it
 * and renaming it over the target, and reads files back whole. Temporaries are named from the
 * writer's process id and a per-process counter. After each successful replace, temporaries whose
 * writer no longer runs are deleted and the directory is synced, so the rename outlasts a crash.
 */
#include "platform/linux/replace_file.hpp"

#include "platform/common/temporary_name.hpp"
#include "platform/linux/host_file.hpp"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform::linux_host {

namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        // Setting errno gives callers that report errno a reason, since a zero-byte write sets
        // none.
        if (written == 0) {
            errno = EIO; // a write that takes nothing and names no reason
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

namespace {

// Makes the rename itself durable.
void syncDirectory(const fs::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

int createTemporaryBeside(const fs::path& target, mode_t mode, fs::path& temporary) {
    // Shared by all threads of the process, so two replaces running at once never pick the same
    // name.
    static std::atomic<unsigned> counter{0};
    for (;;) {
        temporary =
            target.parent_path() / detail::temporaryName(target.filename().string(),
                                                         static_cast<unsigned long>(::getpid()),
                                                         counter.fetch_add(1));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // O_EXCL fails with EEXIST on a name already present, such as a left temporary, and the
        // loop moves on to the next counter value. Any other error ends the loop with -1.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
}

void removeLeftTemporaries(const fs::path& target) {
    const std::string name = target.filename().string();
    std::error_code error;
    for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const auto writer = detail::writerOfTemporary(it->path().filename().string(), name);
        // A number past the highest process id names no running process.
        const bool ended =
            writer && (*writer > static_cast<unsigned long>(std::numeric_limits<pid_t>::max()) ||
                       (::kill(static_cast<pid_t>(*writer), 0) != 0 && errno == ESRCH));
        if (ended) {
            ::unlink(it->path().c_str());
        }
    }
}

std::optional<std::string> readWholeFile(const fs::path& file, std::error_code* failure) {
    if (failure) {
        failure->clear();
    }
    const int fd = openRegularFile(file, O_RDONLY | O_CLOEXEC);
    // A missing file gives nullopt with failure cleared. Other open errors skip the read loop and
    // are reported in failure.
    if (fd < 0 && errno == ENOENT) {
        return std::nullopt;
    }
    int error = fd < 0 ? errno : 0;
    std::string content;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            error = errno;
        }
        if (got <= 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (error != 0) {
        if (failure) {
            *failure = std::error_code(error, std::generic_category());
        }
        return std::nullopt;
    }
    return content;
}

bool replaceFile(const fs::path& file, std::string_view bytes) {
    std::error_code error;
    fs::path target =
        fs::is_symlink(fs::symlink_status(file, error)) ? fs::canonical(file, error) : file;
    if (error) {
        target = file; // a dangling link is replaced by the file
    }
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    fs::path temporary;
    const int fd = createTemporaryBeside(target, 0666, temporary);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, bytes);
    // The temporary is made with 0666 less the umask. Copying an existing target's mode keeps its
    // bits, while a new file keeps the umask result.
    if (ok && exists) {
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    }
    // The data reach the disk before the rename, so the name never points at unwritten content.
    // The order of the && operands makes fsync and close run even after a failure.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // Runs only after a successful rename, so the temporary that was just renamed is no longer
    // there to be swept.
    removeLeftTemporaries(target);
    syncDirectory(target.parent_path());
    return true;
}

} // namespace varo::platform::linux_host

#include "platform/linux/replace_file.hpp"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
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

std::string temporaryPrefix(const fs::path& file) {
    return "." + file.filename().string() + ".";
}

fs::path temporaryBeside(const fs::path& file) {
    static std::atomic<unsigned> counter{0};
    return file.parent_path() / (temporaryPrefix(file) + std::to_string(::getpid()) + "." +
                                 std::to_string(counter.fetch_add(1)) + ".tmp");
}

// The process that wrote a temporary file "<prefix><pid>.<n>.tmp"; nullopt for other names.
std::optional<pid_t> writerOf(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix) || !name.ends_with(".tmp")) {
        return std::nullopt;
    }
    name.remove_prefix(prefix.size());
    name.remove_suffix(4);
    pid_t pid = 0;
    unsigned number = 0;
    const char* const end = name.data() + name.size();
    const auto [afterPid, pidError] = std::from_chars(name.data(), end, pid);
    if (pidError != std::errc{} || pid <= 0 || afterPid == end || *afterPid != '.') {
        return std::nullopt;
    }
    const auto [afterNumber, numberError] = std::from_chars(afterPid + 1, end, number);
    if (numberError != std::errc{} || afterNumber != end) {
        return std::nullopt;
    }
    return pid;
}

// A process that ended between writing its temporary file and the rename (a crash) left the
// file behind; it is of no use to anyone, so the next replace of the same file clears it away.
// Files of processes that still run may be in the middle of their own replace and stay.
void removeLeftTemporaries(const fs::path& file) {
    const std::string prefix = temporaryPrefix(file);
    std::error_code error;
    for (fs::directory_iterator it(file.parent_path(), error), end; !error && it != end;
         it.increment(error)) {
        const auto writer = writerOf(it->path().filename().string(), prefix);
        if (writer && ::kill(*writer, 0) != 0 && errno == ESRCH) {
            ::unlink(it->path().c_str());
        }
    }
}

} // namespace

std::optional<std::string> readWholeFile(const fs::path& file, std::error_code* failure) {
    if (failure) {
        failure->clear();
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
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
    const fs::path temporary = temporaryBeside(target);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = writeAll(fd, bytes);
    if (ok && exists) {
        ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    removeLeftTemporaries(target);
    syncDirectory(target.parent_path());
    return true;
}

} // namespace varo::platform::linux_host

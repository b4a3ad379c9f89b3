// Existence tests, copy, rename, erase and new directories on Linux.
#include "platform/clock.hpp"
#include "platform/common/file_error.hpp"
#include "platform/common/replace_copy.hpp"
#include "platform/files.hpp"
#include "platform/linux/host_file.hpp"
#include "platform/linux/proc_files.hpp"
#include "platform/linux/replace_file.hpp"
#include "platform/linux/windows_root.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <optional>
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

// Copies from the current offset of from to the end; calls afterChunk, when given, after each
// chunk written.
bool copyContent(int from, int to, void (*afterChunk)(std::uint64_t copied) = nullptr) {
    std::array<char, 65536> buffer;
    std::uint64_t copied = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got == 0;
        }
        if (!linux_host::writeAll(to,
                                  std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return false;
        }
        copied += static_cast<std::uint64_t>(got);
        if (afterChunk != nullptr) {
            afterChunk(copied);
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

// The source of a copy, held so that nobody writes it meanwhile; -1 with lastFileError() set.
int openCopySource(std::string_view from) {
    return linux_host::openHostFile(linux_host::toHost(from), Access::read, Share::denyWrite,
                                    linux_host::Disposition::openExisting);
}

// What shows a change of the copy's source: a write moves its change time and its time of the
// last write (to the nanosecond), and may change its size.
struct SourceState {
    off_t size = 0;
    timespec accessed{};
    timespec modified{};
    timespec changed{};
};

std::optional<SourceState> stateOf(int source) {
    struct stat status {};
    if (::fstat(source, &status) != 0) {
        return std::nullopt;
    }
    return SourceState{status.st_size, status.st_atim, status.st_mtim, status.st_ctim};
}

long long nanoseconds(const timespec& time) {
    return static_cast<long long>(time.tv_sec) * 1'000'000'000LL + time.tv_nsec;
}

bool sameVersion(const SourceState& a, const SourceState& b) {
    return a.size == b.size && nanoseconds(a.modified) == nanoseconds(b.modified) &&
           nanoseconds(a.changed) == nanoseconds(b.changed);
}

// A file's times come from a clock that moves in ticks of a few milliseconds, so a write in the
// same tick as the source's last change would leave its times as they are. The copy therefore
// starts only once that change lies a little in the past; then every write during the copy shows
// in the times. A source whose times lie ahead of our clock (another machine's clock on a share)
// is copied after a short bound all the same.
void waitUntilTheLastChangeIsPast(int source) {
    constexpr long long margin = 30'000'000; // several ticks
    for (int round = 0; round < 20; ++round) {
        const auto state = stateOf(source);
        timespec now{};
        if (!state || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
            nanoseconds(now) - nanoseconds(state->changed) >= margin) {
            return;
        }
        clock().sleep(std::chrono::milliseconds(5));
    }
}

// Gives the copy the source's times of the last access and write as noted before the copy;
// false with errno set.
bool copyTimes(const SourceState& source, int copy) {
    const timespec times[2] = {source.accessed, source.modified};
    return ::futimens(copy, times) == 0;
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
    const auto source = stateOf(input.value);
    if (!copyContent(input.value, output.value)) {
        return failed(errno, target);
    }
    if (source) {
        copyTimes(*source, output.value);
    }
    return succeeded();
}

namespace {

using detail::CopyAttempt;

// One copy of the source, from its start, into a new temporary file, which takes the target's
// name when the source stayed as it was throughout.
CopyAttempt copyOnce(int source, const fs::path& target, const struct stat* existing) {
    const auto before = stateOf(source);
    if (!before || ::lseek(source, 0, SEEK_SET) != 0) {
        failed(errno, target);
        return CopyAttempt::failed;
    }
    fs::path temporary;
    Descriptor copy{linux_host::createTemporaryBeside(target, 0666, temporary)};
    if (copy.value < 0) {
        failed(errno, target);
        return CopyAttempt::failed;
    }
    // The copy takes the permissions of the program it replaces (its execute bits above all).
    bool ok = copyContent(source, copy.value, detail::afterCopyChunk) &&
              copyTimes(*before, copy.value) &&
              (existing == nullptr || ::fchmod(copy.value, existing->st_mode & 07777) == 0) &&
              ::fsync(copy.value) == 0;
    int error = ok ? 0 : errno;
    if (::close(std::exchange(copy.value, -1)) != 0 && ok) {
        ok = false;
        error = errno;
    }
    const auto after = stateOf(source);
    if (ok && !(after && sameVersion(*before, *after))) {
        ::unlink(temporary.c_str());
        return CopyAttempt::sourceChanged;
    }
    if (ok) {
        // Nothing is put in place while the target is open elsewhere, nor while a writer holds
        // the source that opened it during the copy and may not have written yet (on Windows our
        // sharing refuses such a writer).
        const linux_host::ExclusiveHold hold(target);
        if (hold.refused() || linux_host::openForWritingOnThisHost(source)) {
            ::unlink(temporary.c_str());
            detail::setLastFileError(winerror::sharingViolation);
            return CopyAttempt::failed;
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            ok = false;
            error = errno;
        }
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        failed(error, target);
        return CopyAttempt::failed;
    }
    return CopyAttempt::done;
}

} // namespace

bool replaceWithCopy(std::string_view from, std::string_view to) {
    const Descriptor input{openCopySource(from)};
    if (input.value < 0) {
        return false;
    }
    // A source that a writer holds open may be half written (an admin's copy that has put the
    // first megabyte in place and waits): Windows refuses our open of it with a sharing
    // violation, and so do we, as far as this host shows its writers.
    if (linux_host::openForWritingOnThisHost(input.value)) {
        return detail::reportFile(false, winerror::sharingViolation);
    }
    fs::path target = linux_host::toHost(to);
    if (target.parent_path().empty()) {
        target = "." / target;
    }
    // A copy killed half-way leaves its temporary file; clearing it first also gives its disk
    // space back to this copy.
    linux_host::removeLeftTemporaries(target);
    struct stat existing {};
    const bool targetExists = ::stat(target.c_str(), &existing) == 0;
    waitUntilTheLastChangeIsPast(input.value);
    if (!detail::copyWhileTheSourceHolds(
            [&] { return copyOnce(input.value, target, targetExists ? &existing : nullptr); })) {
        return false;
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

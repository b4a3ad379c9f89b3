/*
 * Maps errno values to the layer's Windows error codes and opens host files under Windows-like
 * sharing rules. openHostFile builds open(2) flags from the access and disposition and opens
 * through openRegularFile, which refuses anything but a regular file without ever blocking. It
 * then takes a non-blocking flock whose mode follows the sharing, and only after that lock empties
 * a createAlways file. Every failure path closes the descriptor it holds and sets lastFileError();
 * success clears it. ExclusiveHold probes a file with its own exclusive flock so that a rename or
 * erase can be refused while another open holds it.
 */
#include "platform/linux/host_file.hpp"

#include "platform/common/file_error.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varo::platform::linux_host {

namespace fs = std::filesystem;

unsigned windowsError(int error, const fs::path& host) {
    switch (error) {
    case ENOENT: {
        std::error_code ignored;
        // With the error_code overload is_directory does not throw. For a missing "/a/b/c", an
        // existing "/a/b" gives fileNotFound and a missing "/a/b" gives pathNotFound.
        return fs::is_directory(host.parent_path(), ignored) ? winerror::fileNotFound
                                                             : winerror::pathNotFound;
    }
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return winerror::pathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
        return winerror::accessDenied;
    // A non-blocking flock that meets a conflicting lock fails with EWOULDBLOCK, so this is how a
    // refused share shows up.
    case EWOULDBLOCK:
        return winerror::sharingViolation;
    case EEXIST:
    case ENOTEMPTY:
        return winerror::alreadyExists;
    case EXDEV:
        return winerror::notSameDevice;
    case ENOSPC:
    case EFBIG: // a file size limit (`ulimit -f`), met as a full disk
        return winerror::diskFull;
    default:
        return winerror::generalFailure;
    }
}

namespace {

int openFlags(Access access, Disposition disposition) {
    int flags = O_CLOEXEC;
    switch (access) {
    case Access::read:
        flags |= O_RDONLY;
        break;
    case Access::write:
        flags |= O_WRONLY;
        break;
    case Access::readWrite:
        flags |= O_RDWR;
        break;
    }
    // createAlways deliberately omits O_TRUNC: openHostFile empties the file only once the lock is
    // held. openExisting adds nothing, so a missing file fails with ENOENT.
    if (disposition == Disposition::createAlways) {
        flags |= O_CREAT;
    } else if (disposition == Disposition::createNew) {
        flags |= O_CREAT | O_EXCL;
    }
    return flags;
}

// Exclusive for opens that must keep every other open out: denyAll, and a writer that denies
// writing (flock cannot tell readers from writers, so such a writer keeps readers out too).
int lockFor(Access access, Share share) {
    // Reading with denyWrite takes LOCK_SH, so several such readers coexist; writing with
    // denyWrite takes LOCK_EX. LOCK_NB turns any conflict into an immediate EWOULDBLOCK instead of
    // a wait.
    const bool writes = access != Access::read;
    const bool exclusive = share == Share::denyAll || (share == Share::denyWrite && writes);
    return (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
}

// Pass -1 when there is no descriptor to close yet.
int fail(int descriptor, unsigned code) {
    if (descriptor >= 0) {
        ::close(descriptor);
    }
    detail::setLastFileError(code);
    return -1;
}

} // namespace

int openRegularFile(const fs::path& host, int flags, mode_t mode) {
    // O_NONBLOCK keeps the open from waiting on a FIFO; it is cleared again once the file has been
    // checked.
    const int descriptor = ::open(host.c_str(), flags | O_NONBLOCK, mode);
    if (descriptor < 0) {
        // A FIFO without a reader refuses a writer that does not wait, a socket every open.
        if (errno == ENXIO) {
            errno = EACCES;
        }
        return -1;
    }
    struct stat status {};
    int error = ::fstat(descriptor, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) {
        error = S_ISDIR(status.st_mode) ? EISDIR : EACCES;
    }
    // Restores blocking mode so that later reads and writes wait normally; a failing F_GETFL or
    // F_SETFL is reported through its errno.
    const int blocking = ::fcntl(descriptor, F_GETFL);
    if (error == 0 && (blocking < 0 || ::fcntl(descriptor, F_SETFL, blocking & ~O_NONBLOCK) != 0)) {
        error = errno;
    }
    if (error != 0) {
        ::close(descriptor);
        // Set again after close, which may itself change errno.
        errno = error;
        return -1;
    }
    return descriptor;
}

int openHostFile(const fs::path& host, Access access, Share share, Disposition disposition) {
    if (host.empty()) {
        return fail(-1, winerror::pathNotFound);
    }
    const int descriptor = openRegularFile(host, openFlags(access, disposition));
    if (descriptor < 0) {
        // createNew's O_EXCL failure becomes fileExists, not the alreadyExists that windowsError
        // would give.
        return fail(-1, errno == EEXIST ? winerror::fileExists : windowsError(errno, host));
    }
    if (::flock(descriptor, lockFor(access, share)) != 0) {
        return fail(descriptor, windowsError(errno, host));
    }
    if (disposition == Disposition::createAlways && ::ftruncate(descriptor, 0) != 0) {
        return fail(descriptor, windowsError(errno, host));
    }
    detail::setLastFileError(0);
    return descriptor;
}

ExclusiveHold::ExclusiveHold(const fs::path& host)
    : descriptor_(::open(host.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
    // A file that cannot be opened leaves descriptor_ at -1 and refused_ false. A granted lock
    // lasts until the destructor closes the descriptor.
    refused_ = descriptor_ >= 0 && ::flock(descriptor_, LOCK_EX | LOCK_NB) != 0;
}

ExclusiveHold::~ExclusiveHold() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

} // namespace varo::platform::linux_host

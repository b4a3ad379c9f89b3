// Serial ports on termios. The descriptor is non-blocking; reads, writes and the event wait
// block in poll() under the port's time-outs. The event wait also polls a wake-up descriptor
// (eventfd), so that setCommMask from another thread ends it at once, as on Windows.
#include "platform/serial_port.hpp"

#include "platform/linux/serial_device.hpp"
#include "platform/linux/tty_line.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace varo::platform {

namespace {

using Clock = std::chrono::steady_clock;
using linux_host::TtyLine;

unsigned windowsError(int error) {
    switch (error) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return comm::errorFileNotFound;
    case EACCES:
    case EPERM:
    case EBUSY:
    case EWOULDBLOCK:
        return comm::errorAccessDenied;
    case EBADF:
        return comm::errorInvalidHandle;
    case EINVAL:
    case ENOTTY:
        return comm::errorInvalidParameter;
    case EIO:
        return comm::errorDeviceNotConnected;
    default:
        return comm::errorGenFailure;
    }
}

CommStatus lastErrno() {
    return CommStatus::failure(windowsError(errno));
}

// Milliseconds for poll(), rounded up so that a wait never ends before its deadline.
int pollMilliseconds(Clock::duration left) {
    if (left <= Clock::duration::zero()) {
        return 0;
    }
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return static_cast<int>(std::min<long long>(ms, 1'000'000'000));
}

bool hungUp(short revents) {
    return (revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

class LinuxSerialPort final : public SerialPort {
  public:
    LinuxSerialPort(int fd, int wake) : fd_(fd), wake_(wake) {}
    ~LinuxSerialPort() override { close(); }

    CommStatus setupComm(std::uint32_t, std::uint32_t) override {
        // The kernel's queues have fixed sizes (4096 bytes and more); nothing to set.
        return usable() ? CommStatus{} : CommStatus::failure(comm::errorInvalidHandle);
    }

    CommStatus purge(std::uint32_t flags) override {
        // Reads and writes run to their end in the calling thread, so there is nothing
        // pending to abort; only the queues are emptied.
        const bool input = (flags & comm::purgeRxClear) != 0;
        const bool output = (flags & comm::purgeTxClear) != 0;
        std::uint32_t discarded = 0;
        if (input) {
            linux_host::ttyInputWaiting(fd_, discarded);
        }
        if (!linux_host::ttyFlush(fd_, input, output)) {
            return lastErrno();
        }
        taken_.fetch_add(discarded);
        return {};
    }

    CommStatus getCommState(CommState& state) override {
        TtyLine line;
        if (!linux_host::ttyReadLine(fd_, line)) {
            return lastErrno();
        }
        state.baudRate = line.baudRate;
        state.byteSize = line.byteSize;
        state.parity = line.parity;
        state.stopBits = line.stopBits;
        return {};
    }

    CommStatus setCommState(const CommState& state) override {
        const TtyLine line{state.baudRate, state.byteSize, state.parity, state.stopBits};
        return linux_host::ttyWriteLine(fd_, line) ? CommStatus{} : lastErrno();
    }

    CommStatus getCommTimeouts(CommTimeouts& timeouts) override {
        std::lock_guard lock(mutex_);
        timeouts = timeouts_;
        return {};
    }

    CommStatus setCommTimeouts(const CommTimeouts& timeouts) override {
        std::lock_guard lock(mutex_);
        timeouts_ = timeouts;
        return {};
    }

    CommStatus clearCommError(std::uint32_t& inQueue) override {
        // Line errors are not latched on Linux; there is no error state to reset.
        return linux_host::ttyInputWaiting(fd_, inQueue) ? CommStatus{} : lastErrno();
    }

    CommStatus setCommMask(std::uint32_t mask) override {
        // A new mask starts a new history: only bytes that arrive from now on are events.
        seenReceived_.store(received());
        mask_.store(mask);
        maskChanges_.fetch_add(1);
        return wakeWaiter() ? CommStatus{} : lastErrno();
    }

    CommStatus waitCommEvent(std::uint32_t& events) override;
    ReadResult read(std::size_t count) override;
    WriteResult write(std::string_view bytes, std::chrono::milliseconds wait) override;

    CommStatus close() override {
        if (fd_ < 0) {
            return CommStatus::failure(comm::errorInvalidHandle);
        }
        // A wait under way ends (as failed) before the descriptors go.
        closing_.store(true);
        wakeWaiter();
        while (waiters_.load() != 0) {
            std::this_thread::yield();
        }
        linux_host::ttySetExclusive(fd_, false);
        ::close(fd_);
        ::close(wake_);
        fd_ = -1;
        wake_ = -1;
        return {};
    }

  private:
    bool usable() const { return fd_ >= 0; }

    bool wakeWaiter() {
        const std::uint64_t one = 1;
        return ::write(wake_, &one, sizeof one) == sizeof one || errno == EAGAIN;
    }

    void drainWake() {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto ignored = ::read(wake_, &count, sizeof count);
    }

    CommTimeouts timeouts() {
        std::lock_guard lock(mutex_);
        return timeouts_;
    }

    // Bytes received since the port was opened, as far as reads and purges account for them:
    // the ones taken out of the input queue and the ones in it. A read in between makes this
    // smaller for a moment, never larger, so no event is seen that did not happen.
    std::uint64_t received() {
        const std::uint64_t taken = taken_.load();
        std::uint32_t waiting = 0;
        linux_host::ttyInputWaiting(fd_, waiting);
        return taken + waiting;
    }

    int fd_;
    int wake_;
    std::mutex mutex_;
    CommTimeouts timeouts_;
    std::atomic<std::uint64_t> taken_{0};        // bytes read or purged
    std::atomic<std::uint64_t> seenReceived_{0}; // received() when the last wait ended
    std::atomic<std::uint32_t> mask_{0};
    std::atomic<std::uint64_t> maskChanges_{0};
    std::atomic<int> waiters_{0};
    std::atomic<bool> closing_{false};
};

CommStatus LinuxSerialPort::waitCommEvent(std::uint32_t& events) {
    waiters_.fetch_add(1);
    struct Leave {
        std::atomic<int>& waiters;
        ~Leave() { waiters.fetch_sub(1); }
    } leave{waiters_};

    events = 0;
    const std::uint64_t changesAtStart = maskChanges_.load();
    const std::uint32_t mask = mask_.load();
    if (mask == 0) {
        return CommStatus::failure(comm::errorInvalidParameter);
    }
    const bool charactersWanted = (mask & comm::evRxChar) != 0;
    int unreadRounds = 0; // 10-ms rounds in which bytes waited unread and none arrived
    for (;;) {
        if (closing_.load()) {
            return CommStatus::failure(comm::errorOperationAborted);
        }
        // As on Windows the event is the arrival of bytes, not their presence: bytes that
        // arrived since the last wait ended end this one at once; bytes that wait unread since
        // then do not, so that a window that does not read is not notified over and over.
        std::uint32_t waiting = 0;
        linux_host::ttyInputWaiting(fd_, waiting);
        if (charactersWanted) {
            const std::uint64_t now = received();
            if (now > seenReceived_.load()) {
                seenReceived_.store(now);
                events = comm::evRxChar;
                return {};
            }
        }
        // Bytes that have waited unread for 200 ms are reported once more: a reader whose
        // queue status came before they were readable stopped short of them, and a sender
        // blocked on the full line makes no new arrival that would wake it.
        if (charactersWanted && waiting > 0 && ++unreadRounds > 20) {
            events = comm::evRxChar;
            return {};
        }
        // While bytes wait unread the port stays readable, so arrivals are looked for every
        // 10 ms instead.
        const bool pollInput = charactersWanted && waiting == 0;
        pollfd watched[2] = {
            {fd_, static_cast<short>(pollInput ? POLLIN : 0), 0},
            {wake_, POLLIN, 0},
        };
        if (::poll(watched, 2, waiting > 0 ? 10 : -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return lastErrno();
        }
        if (watched[1].revents & POLLIN) {
            drainWake();
            if (maskChanges_.load() != changesAtStart) {
                return {}; // the mask changed: the wait ends with no event
            }
            continue; // a wake-up left over from an earlier change
        }
        if (hungUp(watched[0].revents)) {
            // The line went away (an adapter pulled out, the far end of a pty closed). Bytes
            // that arrived before were reported above.
            return CommStatus::failure(comm::errorDeviceNotConnected);
        }
    }
}

ReadResult LinuxSerialPort::read(std::size_t count) {
    ReadResult result;
    if (count == 0) {
        return result;
    }
    const CommTimeouts limits = timeouts();
    const bool returnAtOnce = limits.readInterval == comm::maxDword &&
                              limits.readTotalMultiplier == 0 && limits.readTotalConstant == 0;
    const auto start = Clock::now();
    std::optional<Clock::time_point> totalDeadline;
    if (limits.readTotalMultiplier != 0 || limits.readTotalConstant != 0) {
        totalDeadline =
            start + std::chrono::milliseconds(std::uint64_t{limits.readTotalMultiplier} * count +
                                              limits.readTotalConstant);
    }
    const bool intervalLimited = limits.readInterval != 0 && limits.readInterval != comm::maxDword;
    Clock::time_point lastByte = start;
    bool waited = false;

    result.bytes.resize(count);
    std::size_t got = 0;
    while (got < count) {
        const auto n = ::read(fd_, result.bytes.data() + got, count - got);
        if (n > 0) {
            taken_.fetch_add(static_cast<std::uint64_t>(n));
            got += static_cast<std::size_t>(n);
            lastByte = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            result.failure = waited ? IoFailure::failedWhilePending : IoFailure::notStarted;
            result.error = windowsError(errno);
            break;
        }
        if (returnAtOnce) {
            break;
        }
        std::optional<Clock::time_point> deadline = totalDeadline;
        if (intervalLimited && got > 0) {
            const auto gapEnd = lastByte + std::chrono::milliseconds(limits.readInterval);
            deadline = deadline ? std::min(*deadline, gapEnd) : gapEnd;
        }
        const auto now = Clock::now();
        if (deadline && now >= *deadline) {
            break;
        }
        pollfd watched{fd_, POLLIN, 0};
        waited = true;
        if (::poll(&watched, 1, deadline ? pollMilliseconds(*deadline - now) : -1) < 0 &&
            errno != EINTR) {
            result.failure = IoFailure::failedWhilePending;
            result.error = windowsError(errno);
            break;
        }
        if (!(watched.revents & POLLIN) && hungUp(watched.revents)) {
            result.failure = IoFailure::failedWhilePending;
            result.error = comm::errorDeviceNotConnected;
            break;
        }
    }
    result.bytes.resize(got);
    return result;
}

WriteResult LinuxSerialPort::write(std::string_view bytes, std::chrono::milliseconds wait) {
    WriteResult result;
    const CommTimeouts limits = timeouts();
    const auto start = Clock::now();
    const auto waitEnd = start + wait;
    std::optional<Clock::time_point> totalDeadline;
    if (limits.writeTotalMultiplier != 0 || limits.writeTotalConstant != 0) {
        totalDeadline = start + std::chrono::milliseconds(
                                    std::uint64_t{limits.writeTotalMultiplier} * bytes.size() +
                                    limits.writeTotalConstant);
    }
    bool waited = false;
    while (result.written < bytes.size()) {
        const auto n = ::write(fd_, bytes.data() + result.written, bytes.size() - result.written);
        if (n > 0) {
            result.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            result.failure = waited ? IoFailure::failedWhilePending : IoFailure::notStarted;
            result.error = windowsError(errno);
            return result;
        }
        const auto now = Clock::now();
        if (totalDeadline && now >= *totalDeadline && *totalDeadline <= waitEnd) {
            result.error = comm::errorTimeout; // the write's own time-out: it ends short
            return result;
        }
        if (now >= waitEnd) {
            result.waitExpired = true;
            result.error = comm::errorOperationAborted;
            return result;
        }
        const auto deadline = totalDeadline ? std::min(*totalDeadline, waitEnd) : waitEnd;
        pollfd watched{fd_, POLLOUT, 0};
        waited = true;
        if (::poll(&watched, 1, pollMilliseconds(deadline - now)) < 0 && errno != EINTR) {
            result.failure = IoFailure::failedWhilePending;
            result.error = windowsError(errno);
            return result;
        }
        if (!(watched.revents & POLLOUT) && hungUp(watched.revents)) {
            result.failure = IoFailure::failedWhilePending;
            result.error = comm::errorDeviceNotConnected;
            return result;
        }
    }
    return result;
}

} // namespace

OpenResult openSerialPort(std::string_view name) {
    const std::filesystem::path device = linux_host::serialDevicePath(name);
    if (device.empty()) {
        return {nullptr, comm::errorFileNotFound};
    }
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return {nullptr, windowsError(errno)};
    }
    const auto fail = [fd](unsigned error) {
        ::close(fd);
        return OpenResult{nullptr, error};
    };
    if (!::isatty(fd)) {
        return fail(comm::errorFileNotFound);
    }
    // Another holder of the port, our own programs included, makes the open fail. TIOCEXCL
    // also keeps other programs out (except those run by root).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return fail(windowsError(errno));
    }
    linux_host::ttySetExclusive(fd, true);
    if (!linux_host::ttyMakeRaw(fd)) {
        const unsigned error = windowsError(errno);
        linux_host::ttySetExclusive(fd, false);
        return fail(error);
    }
    const int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake < 0) {
        const unsigned error = windowsError(errno);
        linux_host::ttySetExclusive(fd, false);
        return fail(error);
    }
    return {std::make_unique<LinuxSerialPort>(fd, wake), 0};
}

} // namespace varo::platform

#pragma once
// A serial port that the test drives: the bytes it receives, which operations fail (with which
// error code) or raise a runtime error, and a record of the calls made. The port's waits end as
// the Win32 wait does: on bytes that arrived since the last wait ended, on a new event mask, or
// on a failure the test injects.
#include "platform/serial_port.hpp"
#include "shared/runtime_error.hpp"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varo::test {

namespace comm = platform::comm;

class FakeLine {
  public:
    // Operation names: open, setupComm, purge, getCommState, setCommState, getCommTimeouts,
    // setCommTimeouts, clearCommError, setCommMask, waitCommEvent, close; for reads and writes
    // readEvent, read, readPending, writeEvent, write, writePending.
    void failOn(const std::string& operation, unsigned code) {
        std::lock_guard lock(mutex_);
        failures_[operation] = code;
    }
    void clearFailures() {
        std::lock_guard lock(mutex_);
        failures_.clear();
    }
    void throwOn(const std::string& operation) {
        std::lock_guard lock(mutex_);
        throwing_.insert(operation);
    }
    // Bytes arrive at the port.
    void receive(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        input_ += bytes;
        arrived_ = true;
        changed_.notify_all();
    }
    // The wait under way (or the next one) fails with this code, as when a USB adapter is
    // pulled out.
    void failWait(unsigned code) {
        std::lock_guard lock(mutex_);
        waitFailure_ = code;
        changed_.notify_all();
    }
    // A new event mask ends a pending wait as failed (Wine), not with no event (Windows).
    void maskChangeFailsWait() { maskChangeFails_ = true; }
    // The next wait begins only once the mask has been cleared, as when the stop comes just
    // after the thread's stop test; and, as on Wine, a wait with no mask waits on until the
    // mask changes again (Windows fails it).
    void nextWaitBeginsAfterTheStop() {
        std::lock_guard lock(mutex_);
        holdNextWait_ = true;
    }
    // Writes take at most this many bytes; or hang until the caller's wait runs out.
    void limitWrites(std::size_t bytes) { writeLimit_ = bytes; }
    void stallWrites() { stallWrites_ = true; }

    // Waits (at most 10 s) until a wait of the port is under way.
    bool waitForWaiter() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return waiters_ > 0; });
    }
    bool waiting() const {
        std::lock_guard lock(mutex_);
        return waiters_ > 0;
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::string output() const {
        std::lock_guard lock(mutex_);
        return output_;
    }
    int opens() const { return opens_; }
    int closes() const { return closes_; }
    int mostWaiters() const {
        std::lock_guard lock(mutex_);
        return mostWaiters_;
    }
    bool closedWhileWaiting() const {
        std::lock_guard lock(mutex_);
        return closedWhileWaiting_;
    }
    platform::CommState state;
    platform::CommTimeouts timeouts;
    std::uint32_t inQueueSize = 0;
    std::uint32_t outQueueSize = 0;

    // The port's side.
    platform::CommStatus call(const std::string& operation) {
        std::lock_guard lock(mutex_);
        return callLocked(operation);
    }
    platform::CommStatus callLocked(const std::string& operation) {
        calls_.push_back(operation);
        if (throwing_.count(operation) != 0) {
            throw shared::RuntimeError(shared::makeError(shared::gencode::read, operation));
        }
        const auto failure = failures_.find(operation);
        return failure == failures_.end() ? platform::CommStatus{}
                                          : platform::CommStatus::failure(failure->second);
    }
    std::optional<unsigned> failureOf(const std::string& operation) {
        std::lock_guard lock(mutex_);
        const auto failure = failures_.find(operation);
        return failure == failures_.end() ? std::nullopt : std::optional(failure->second);
    }
    std::uint32_t inQueue() {
        std::lock_guard lock(mutex_);
        return static_cast<std::uint32_t>(input_.size());
    }
    std::string take(std::size_t count) {
        std::lock_guard lock(mutex_);
        const std::string bytes = input_.substr(0, count);
        input_.erase(0, bytes.size());
        return bytes;
    }
    void purgeInput() {
        std::lock_guard lock(mutex_);
        input_.clear();
    }
    void setMask(std::uint32_t mask) {
        std::lock_guard lock(mutex_);
        arrived_ = false; // a new mask starts a new history of events
        mask_ = mask;
        ++maskChanges_;
        changed_.notify_all();
    }
    platform::CommStatus wait(std::uint32_t& events) {
        std::unique_lock lock(mutex_);
        if (auto status = callLocked("waitCommEvent"); !status) {
            return status;
        }
        events = 0;
        const bool waitWithoutMask = holdNextWait_;
        if (holdNextWait_) {
            holdNextWait_ = false;
            changed_.wait(lock, [&] { return mask_ == 0; });
        }
        if (mask_ == 0 && !waitWithoutMask) {
            return platform::CommStatus::failure(comm::errorInvalidParameter);
        }
        ++waiters_;
        mostWaiters_ = std::max(mostWaiters_, waiters_);
        changed_.notify_all();
        const unsigned changesAtStart = maskChanges_;
        changed_.wait(lock, [&] {
            return arrived_ || maskChanges_ != changesAtStart || waitFailure_ || closing_;
        });
        --waiters_;
        changed_.notify_all();
        if (waitFailure_ || closing_) {
            const unsigned code = waitFailure_.value_or(comm::errorOperationAborted);
            waitFailure_.reset();
            return platform::CommStatus::failure(code);
        }
        if (maskChanges_ != changesAtStart) {
            return maskChangeFails_ ? platform::CommStatus::failure(comm::errorOperationAborted)
                                    : platform::CommStatus{};
        }
        arrived_ = false;
        events = comm::evRxChar;
        return {};
    }
    void write(const std::string& bytes) {
        std::lock_guard lock(mutex_);
        output_ += bytes;
    }
    // Ends the waits under way before the port goes.
    void closing() {
        std::unique_lock lock(mutex_);
        closedWhileWaiting_ = closedWhileWaiting_ || waiters_ > 0;
        closing_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return waiters_ == 0; });
        closing_ = false;
    }
    void opened() { ++opens_; }
    void closed() { ++closes_; }
    std::size_t writeLimit() const { return writeLimit_; }
    bool stalling() const { return stallWrites_; }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, unsigned> failures_;
    std::set<std::string> throwing_;
    std::vector<std::string> calls_;
    std::string input_;
    bool arrived_ = false; // bytes arrived since the last wait ended
    std::string output_;
    std::uint32_t mask_ = 0;
    unsigned maskChanges_ = 0;
    std::optional<unsigned> waitFailure_;
    bool maskChangeFails_ = false;
    bool holdNextWait_ = false;
    bool closing_ = false;
    int waiters_ = 0;
    int mostWaiters_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    bool closedWhileWaiting_ = false;
    std::size_t writeLimit_ = SIZE_MAX;
    bool stallWrites_ = false;
};

class FakePort : public platform::SerialPort {
  public:
    explicit FakePort(std::shared_ptr<FakeLine> line) : line_(std::move(line)) {}
    ~FakePort() override {
        if (open_) {
            line_->closed();
        }
    }

    platform::CommStatus setupComm(std::uint32_t inQueue, std::uint32_t outQueue) override {
        line_->inQueueSize = inQueue;
        line_->outQueueSize = outQueue;
        return line_->call("setupComm");
    }
    platform::CommStatus purge(std::uint32_t flags) override {
        const auto status = line_->call("purge");
        if (status && (flags & comm::purgeRxClear)) {
            line_->purgeInput();
        }
        return status;
    }
    platform::CommStatus getCommState(platform::CommState& state) override {
        const auto status = line_->call("getCommState");
        if (status) {
            state = line_->state;
        }
        return status;
    }
    platform::CommStatus setCommState(const platform::CommState& state) override {
        const auto status = line_->call("setCommState");
        if (status) {
            line_->state = state;
        }
        return status;
    }
    platform::CommStatus getCommTimeouts(platform::CommTimeouts& timeouts) override {
        const auto status = line_->call("getCommTimeouts");
        if (status) {
            timeouts = line_->timeouts;
        }
        return status;
    }
    platform::CommStatus setCommTimeouts(const platform::CommTimeouts& timeouts) override {
        const auto status = line_->call("setCommTimeouts");
        if (status) {
            line_->timeouts = timeouts;
        }
        return status;
    }
    platform::CommStatus clearCommError(std::uint32_t& inQueue) override {
        const auto status = line_->call("clearCommError");
        if (status) {
            inQueue = line_->inQueue();
        }
        return status;
    }
    platform::CommStatus setCommMask(std::uint32_t mask) override {
        const auto status = line_->call("setCommMask(" + std::to_string(mask) + ")");
        if (status) {
            line_->setMask(mask);
        }
        return status;
    }
    platform::CommStatus waitCommEvent(std::uint32_t& events) override {
        return line_->wait(events);
    }
    platform::ReadResult read(std::size_t count) override {
        platform::ReadResult result;
        for (const auto& [name, kind] :
             {std::pair{"readEvent", platform::IoFailure::noEvent},
              std::pair{"read", platform::IoFailure::notStarted},
              std::pair{"readPending", platform::IoFailure::failedWhilePending}}) {
            if (const auto code = line_->failureOf(name)) {
                line_->call(name);
                result.failure = kind;
                result.error = *code;
                return result;
            }
        }
        line_->call("read(" + std::to_string(count) + ")");
        result.bytes = line_->take(count); // fewer when fewer arrived: the time-out ended it
        return result;
    }
    platform::WriteResult write(std::string_view bytes, std::chrono::milliseconds) override {
        platform::WriteResult result;
        for (const auto& [name, kind] :
             {std::pair{"writeEvent", platform::IoFailure::noEvent},
              std::pair{"write", platform::IoFailure::notStarted},
              std::pair{"writePending", platform::IoFailure::failedWhilePending}}) {
            if (const auto code = line_->failureOf(name)) {
                line_->call(name);
                result.failure = kind;
                result.error = *code;
                return result;
            }
        }
        line_->call("write");
        const std::string taken(bytes.substr(0, line_->writeLimit()));
        line_->write(taken);
        result.written = taken.size();
        if (line_->stalling()) {
            result.waitExpired = true;
            result.error = comm::errorOperationAborted;
        } else if (taken.size() < bytes.size()) {
            result.error = comm::errorTimeout;
        }
        return result;
    }
    platform::CommStatus close() override {
        const auto status = line_->call("close");
        if (status) {
            line_->closing();
            line_->closed();
            open_ = false;
        }
        return status;
    }

  private:
    std::shared_ptr<FakeLine> line_;
    bool open_ = true;
};

// The opener for a Serial on the fake line; "open" fails it like CreateFileA.
inline auto fakeOpener(const std::shared_ptr<FakeLine>& line) {
    return [line](std::string_view) -> platform::OpenResult {
        if (auto status = line->call("open"); !status) {
            return {nullptr, status.error};
        }
        line->opened();
        return {std::make_unique<FakePort>(line), 0};
    };
}

} // namespace varo::test

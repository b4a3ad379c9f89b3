#pragma once
// Helpers of the serial-port tests: a port opened and set up as the converter sets it up, a
// bounded wait for the input queue, and an event wait run on a thread of its own.
#include "platform/serial_port.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace varo::test {

// Opens a port with 4096-byte queues, empty queues, the converter's time-outs (a read of n
// bytes waits at most 500 * n + 1000 ms) and 9600 baud 8N1.
inline std::unique_ptr<platform::SerialPort> openPort(const std::string& name) {
    platform::OpenResult opened = platform::openSerialPort(name);
    EXPECT_TRUE(opened.port) << name << ": error " << opened.error;
    if (!opened.port) {
        return nullptr;
    }
    auto& port = *opened.port;
    EXPECT_TRUE(port.setupComm(4096, 4096));
    EXPECT_TRUE(port.purge(0x0F));
    EXPECT_TRUE(port.setCommTimeouts({platform::comm::maxDword, 500, 1000, 0, 1000}));
    platform::CommState state;
    EXPECT_TRUE(port.getCommState(state));
    state.baudRate = 9600;
    state.byteSize = 8;
    state.parity = 0;
    state.stopBits = 0;
    EXPECT_TRUE(port.setCommState(state));
    return std::move(opened.port);
}

// Waits (at most `limit`) until at least `count` bytes wait in the port's input queue.
inline bool waitForInQueue(platform::SerialPort& port, std::uint32_t count,
                           std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::uint32_t waiting = 0;
        if (port.clearCommError(waiting) && waiting >= count) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One waitCommEvent on a thread of its own. A wait still pending at the end is ended by
// clearing the mask, or at last by closing the port, so that no test hangs.
class EventWait {
  public:
    explicit EventWait(platform::SerialPort& port) : port_(port) {
        thread_ = std::thread([this] {
            std::uint32_t events = 0;
            const platform::CommStatus status = port_.waitCommEvent(events);
            std::lock_guard lock(mutex_);
            status_ = status;
            events_ = events;
            ended_ = true;
            changed_.notify_all();
        });
    }
    ~EventWait() {
        if (!endsWithin(std::chrono::milliseconds(0))) {
            port_.setCommMask(0);
            if (!endsWithin(std::chrono::seconds(10))) {
                port_.close();
            }
        }
        thread_.join();
    }
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    bool endsWithin(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return ended_; });
    }
    bool ended() { return endsWithin(std::chrono::milliseconds(0)); }
    platform::CommStatus status() {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::uint32_t events() {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    platform::SerialPort& port_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    platform::CommStatus status_;
    std::uint32_t events_ = 0;
    std::thread thread_;
};

} // namespace varo::test

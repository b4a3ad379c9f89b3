#pragma once
// SERIAL: one serial (COM) port, opened for overlapped I/O with fixed queue sizes, time-outs and
// line settings, with the text and code of its last failure, and a watch thread that waits for
// the port's events and tells a window about received characters with a synchronous message.
//
// All methods are called on the thread of the notify window (the GUI thread); the watch thread
// runs commWatchProc only. The two share the watch block and nothing else.
#include "platform/gui/dispatch.hpp"
#include "platform/serial_port.hpp"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace varo::serial {

namespace gui = platform::gui;

// The receive notification (the number Windows gives WM_COMMNOTIFY), with wParam 1, lParam 0.
inline constexpr unsigned wmCommNotify = 0x44;
// The watch thread ended on a failed wait without being asked to stop, so nothing more will be
// received (an adapter pulled out); wParam is the Windows error code. In the application range.
inline constexpr unsigned wmCommWatchFailed = 0x8000 + 0x44;

// The state that SERIAL shares with its watch thread. The first three members are written
// before the thread starts and only read afterwards; stopRequest is written by disableEvents and
// read by the thread before each wait; ended is written by the thread as its last act (with
// release order) and read by disableEvents (with acquire order).
struct WatchBlock {
    platform::SerialPort* port = nullptr; // a copy of the port handle
    std::optional<gui::MessageTarget> notifyWindow;
    std::uint32_t eventMask = 0;
    std::atomic<bool> stopRequest{false};
    std::atomic<bool> ended{false};
};

// The watch thread's procedure: true when it ended on the stop request, false on a failure.
bool commWatchProc(WatchBlock& block);

// nValue with bit nBit (counted from 0) set; nValue with all other bits cleared. Bit numbers
// outside 0 to 31 name no bit.
std::int32_t setBit(std::int32_t nValue, int nBit);
std::int32_t testBit(std::int32_t nValue, int nBit);

// How SERIAL opens a port (CreateFileA); tests give a fake.
using PortOpener = std::function<platform::OpenResult(std::string_view name)>;

class Serial {
  public:
    // hWnd: the window that the watch thread notifies; none notifies no window.
    explicit Serial(std::optional<gui::MessageTarget> hWnd = std::nullopt,
                    PortOpener opener = platform::openSerialPort);
    // Stops the watch thread and closes the port when still on.
    ~Serial();
    Serial(const Serial&) = delete;
    Serial& operator=(const Serial&) = delete;

    // Line settings of the device control block. The setters take only 110, 300, 600, 1200,
    // 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000 and 256000 baud, 7 or 8 data bits,
    // parity 0 to 4 and stop-bit codes 0 to 2; anything else leaves the member as it is. Each
    // returns the member's value after the call. They take effect at setProtocol.
    std::uint32_t baud() const { return dcb_->baudRate; }
    std::uint32_t baud(std::int64_t value);
    std::uint8_t byteSize() const { return dcb_->byteSize; }
    std::uint8_t byteSize(std::int64_t value);
    std::uint8_t parity() const { return dcb_->parity; }
    std::uint8_t parity(std::int64_t value);
    std::uint8_t stopBits() const { return dcb_->stopBits; }
    std::uint8_t stopBits(std::int64_t value);

    // Opens the port and sets it up: queues, empty queues, time-outs, 9600 baud 8N1. On false
    // the port is closed and errorDesc names the step that failed.
    bool open(std::string_view cPort);
    // Stops the watch thread when enabled, empties the queues and closes the port; false on a
    // closed port.
    bool close();
    bool setProtocol(); // the device control block to the port; false when closed
    bool getProtocol(); // the port's settings into the block; false when closed
    bool flush();       // empties both queues and ends pending reads and writes

    const std::string& errorDesc() const { return lastErrorText_; }
    std::string errorCode() const { return std::to_string(lastErrorCode_); }

    // Bytes waiting in the driver's input queue; 0 when closed or when asking fails. Never waits.
    std::int64_t receiverPending();

    // The time-outs in milliseconds; they take effect at setTimeout.
    std::uint32_t readIntervalTimeout() const { return timeouts_->readInterval; }
    std::uint32_t readIntervalTimeout(std::uint32_t value);
    std::uint32_t readTimeoutMultiplier() const { return timeouts_->readTotalMultiplier; }
    std::uint32_t readTimeoutMultiplier(std::uint32_t value);
    std::uint32_t readTimeoutConstant() const { return timeouts_->readTotalConstant; }
    std::uint32_t readTimeoutConstant(std::uint32_t value);
    std::uint32_t writeTimeoutMultiplier() const { return timeouts_->writeTotalMultiplier; }
    std::uint32_t writeTimeoutMultiplier(std::uint32_t value);
    std::uint32_t writeTimeoutConstant() const { return timeouts_->writeTotalConstant; }
    std::uint32_t writeTimeoutConstant(std::uint32_t value);
    bool setTimeout(); // false when closed
    bool getTimeout(); // false when closed

    // Up to nCount bytes; fewer when the time-outs end the read, after the "ReadTest" box.
    std::string read(std::int64_t nCount = 1);
    // All bytes within 1000 ms; the number written.
    std::int64_t write(std::string_view cText);

    // Starts the watch thread on the event mask; false when events are already enabled.
    bool enableEvents(std::uint32_t nMask);
    // Stops the watch thread and waits for its end, handling meanwhile a notification that it
    // is delivering.
    bool disableEvents();

    // Queue sizes that the next open requests.
    std::uint32_t transmitBufferSize() const { return transmitBufferSize_; }
    std::uint32_t transmitBufferSize(std::uint32_t value) { return transmitBufferSize_ = value; }
    std::uint32_t receiveBufferSize() const { return receiveBufferSize_; }
    std::uint32_t receiveBufferSize(std::uint32_t value) { return receiveBufferSize_ = value; }

    bool isOpen() const { return isOpen_; }

  private:
    bool fail(std::string_view text, unsigned code);
    bool openSteps(std::string_view cPort);
    void readSteps(std::int64_t nCount, std::string& result);
    void writeSteps(std::string_view cText, std::int64_t& nWritten);
    void enableSteps(std::uint32_t nMask);
    void waitForWatchEnd();

    std::unique_ptr<platform::SerialPort> port_; // none: the closed value
    bool eventsEnabled_ = false;
    std::unique_ptr<WatchBlock> watch_;
    std::unique_ptr<platform::CommState> dcb_;
    std::unique_ptr<platform::CommTimeouts> timeouts_;
    unsigned lastErrorCode_ = 0;
    std::string lastErrorText_;
    std::optional<gui::MessageTarget> notifyWindow_;
    std::uint32_t transmitBufferSize_ = 4096;
    std::uint32_t receiveBufferSize_ = 4096;
    bool isOpen_ = false;
    PortOpener opener_;
    std::thread watchThread_;
};

} // namespace varo::serial

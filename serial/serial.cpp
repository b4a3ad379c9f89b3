#include "serial/serial.hpp"

#include "platform/clock.hpp"
#include "platform/gui/boxes.hpp"
#include "shared/error_handler.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <system_error>

namespace varo::serial {

namespace {

namespace comm = platform::comm;
constexpr auto writeWait = std::chrono::milliseconds(1000);
constexpr std::array<std::int64_t, 13> acceptedBauds = {
    110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 128000, 256000};

void messageBox(std::string_view caption, std::string_view text) {
    gui::TextBox(nullptr, caption, text, gui::box::ok).show();
}

bool watch(WatchBlock& block) {
    if (block.port == nullptr || !block.port->setCommMask(block.eventMask)) {
        messageBox("CommWatchProc Error", "SetCommMask failed!");
        return false;
    }
    while (!block.stopRequest.load()) {
        std::uint32_t events = 0;
        const platform::CommStatus waited = block.port->waitCommEvent(events);
        if (!waited) {
            // Clearing the mask to stop us may end the wait as failed (Wine does). Any other
            // failed wait ends reception for good: say so, or every later telegram is lost
            // without a word.
            if (!block.stopRequest.load() && block.notifyWindow) {
                block.notifyWindow->send(wmCommWatchFailed, waited.error, 0);
            }
            return false;
        }
        if ((events & comm::evRxChar) && block.notifyWindow) {
            block.notifyWindow->send(wmCommNotify, 1, 0);
        }
    }
    return true;
}

} // namespace

bool commWatchProc(WatchBlock& block) {
    bool result = false;
    try {
        result = watch(block);
    } catch (const std::exception&) {
        // A runtime error on this thread is logged by the error handler, which then ends the
        // thread (it never jumps to the GUI thread's restart point).
        try {
            shared::defError(shared::errorFromException(std::current_exception()));
        } catch (const shared::WorkerThreadEnd&) {
        } catch (const shared::ProgramEnd&) {
        }
    }
    block.ended.store(true, std::memory_order_release);
    return result;
}

std::int32_t setBit(std::int32_t nValue, int nBit) {
    if (nBit < 0 || nBit > 31) {
        return nValue;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) | (1u << nBit));
}

std::int32_t testBit(std::int32_t nValue, int nBit) {
    if (nBit < 0 || nBit > 31) {
        return 0;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(nValue) & (1u << nBit));
}

Serial::Serial(std::optional<gui::MessageTarget> hWnd, PortOpener opener)
    : watch_(std::make_unique<WatchBlock>()), dcb_(std::make_unique<platform::CommState>()),
      timeouts_(std::make_unique<platform::CommTimeouts>()), notifyWindow_(std::move(hWnd)),
      opener_(std::move(opener)) {}

Serial::~Serial() {
    // A notification handled while the thread stops may raise a runtime error. It has passed the
    // program's error handler (which logged it) on its way out of the handler; the thread, which
    // sends nothing more after the stop request, must still end before its block goes.
    for (;;) {
        try {
            if (eventsEnabled_) {
                disableEvents();
            }
            if (port_) {
                close();
            }
            if (watchThread_.joinable()) {
                // The mask could not be cleared: the closed port ended the wait instead.
                watch_->stopRequest.store(true);
                waitForWatchEnd();
            }
            return;
        } catch (...) {
        }
    }
}

bool Serial::fail(std::string_view text, unsigned code) {
    lastErrorText_ = text;
    lastErrorCode_ = code;
    return false;
}

std::uint32_t Serial::baud(std::int64_t value) {
    if (std::find(acceptedBauds.begin(), acceptedBauds.end(), value) != acceptedBauds.end()) {
        dcb_->baudRate = static_cast<std::uint32_t>(value);
    }
    return dcb_->baudRate;
}

std::uint8_t Serial::byteSize(std::int64_t value) {
    if (value == 7 || value == 8) {
        dcb_->byteSize = static_cast<std::uint8_t>(value);
    }
    return dcb_->byteSize;
}

std::uint8_t Serial::parity(std::int64_t value) {
    if (value >= 0 && value <= 4) {
        dcb_->parity = static_cast<std::uint8_t>(value);
    }
    return dcb_->parity;
}

std::uint8_t Serial::stopBits(std::int64_t value) {
    if (value >= 0 && value <= 2) {
        dcb_->stopBits = static_cast<std::uint8_t>(value);
    }
    return dcb_->stopBits;
}

bool Serial::open(std::string_view cPort) {
    if (port_) {
        close(); // the program never opens twice; the open port must not be lost
    }
    bool opened = false;
    shared::recoveryBlock([&] { opened = openSteps(cPort); });
    if (!opened && port_) {
        port_->close();
        port_.reset();
    }
    isOpen_ = opened;
    return opened;
}

bool Serial::openSteps(std::string_view cPort) {
    platform::OpenResult result = opener_(cPort);
    if (!result.port) {
        return fail("CreateFile failed in Open.", result.error);
    }
    port_ = std::move(result.port);
    if (const auto status = port_->setupComm(receiveBufferSize_, transmitBufferSize_); !status) {
        return fail("SetupComm failed in Open.", status.error);
    }
    if (!flush()) {
        return false;
    }
    readIntervalTimeout(comm::maxDword);
    readTimeoutMultiplier(500);
    readTimeoutConstant(1000);
    writeTimeoutMultiplier(0);
    writeTimeoutConstant(1000);
    if (!setTimeout() || !getProtocol()) {
        return false;
    }
    baud(9600);
    parity(comm::noParity);
    byteSize(8);
    stopBits(comm::oneStopBit);
    return setProtocol();
}

bool Serial::close() {
    if (!port_) {
        return false;
    }
    if (eventsEnabled_) {
        disableEvents();
    }
    flush();
    if (const auto status = port_->close(); !status) {
        return fail("CloseHandle failed.", status.error);
    }
    isOpen_ = false;
    if (watchThread_.joinable()) {
        // disableEvents failed; the closed port ended the thread's wait instead.
        watch_->stopRequest.store(true);
        waitForWatchEnd();
        eventsEnabled_ = false;
    }
    port_.reset();
    return true;
}

bool Serial::setProtocol() {
    if (!port_) {
        return false;
    }
    const auto status = port_->setCommState(*dcb_);
    return status ? true : fail("SetCommState failed in SetProtocol.", status.error);
}

bool Serial::getProtocol() {
    if (!port_) {
        return false;
    }
    const auto status = port_->getCommState(*dcb_);
    return status ? true : fail("GetCommState failed in GetProtocol.", status.error);
}

bool Serial::flush() {
    const auto status = port_ ? port_->purge(comm::purgeTxClear | comm::purgeRxClear |
                                             comm::purgeTxAbort | comm::purgeRxAbort)
                              : platform::CommStatus::failure(comm::errorInvalidHandle);
    return status ? true : fail("PurgeComm failed.", status.error);
}

std::int64_t Serial::receiverPending() {
    std::uint32_t waiting = 0;
    if (!port_ || !port_->clearCommError(waiting)) {
        return 0;
    }
    return waiting;
}

std::uint32_t Serial::readIntervalTimeout(std::uint32_t value) {
    return timeouts_->readInterval = value;
}
std::uint32_t Serial::readTimeoutMultiplier(std::uint32_t value) {
    return timeouts_->readTotalMultiplier = value;
}
std::uint32_t Serial::readTimeoutConstant(std::uint32_t value) {
    return timeouts_->readTotalConstant = value;
}
std::uint32_t Serial::writeTimeoutMultiplier(std::uint32_t value) {
    return timeouts_->writeTotalMultiplier = value;
}
std::uint32_t Serial::writeTimeoutConstant(std::uint32_t value) {
    return timeouts_->writeTotalConstant = value;
}

bool Serial::setTimeout() {
    if (!port_) {
        return false;
    }
    const auto status = port_->setCommTimeouts(*timeouts_);
    return status ? true : fail("SetCommTimeouts failed in SetTimeOut.", status.error);
}

bool Serial::getTimeout() {
    if (!port_) {
        return false;
    }
    const auto status = port_->getCommTimeouts(*timeouts_);
    return status ? true : fail("GetCommTimeouts failed in GetTimeOut.", status.error);
}

std::string Serial::read(std::int64_t nCount) {
    std::string result;
    shared::recoveryBlock([&] { readSteps(nCount, result); });
    return result;
}

void Serial::readSteps(std::int64_t nCount, std::string& result) {
    const std::size_t count = nCount > 0 ? static_cast<std::size_t>(nCount) : 0;
    const platform::ReadResult read =
        port_ ? port_->read(count)
              : platform::ReadResult{{},
                                     count > 0 ? platform::IoFailure::notStarted
                                               : platform::IoFailure::none,
                                     comm::errorInvalidHandle};
    const auto clearPortError = [this] {
        std::uint32_t ignored = 0;
        if (port_) {
            port_->clearCommError(ignored);
        }
    };
    switch (read.failure) {
    case platform::IoFailure::noEvent:
        fail("CreateEvent failed in Read.", read.error);
        return;
    case platform::IoFailure::failedWhilePending:
        fail("ReadFile failed in Serial:ReadCommBlock(1).", read.error);
        clearPortError();
        return;
    case platform::IoFailure::notStarted:
        fail("ReadFile failed in Serial:ReadCommBlock(2).", read.error);
        clearPortError();
        return;
    case platform::IoFailure::none:
        break;
    }
    if (!read.bytes.empty()) {
        result = read.bytes;
        if (read.bytes.size() < count) {
            messageBox("ReadTest", "Not all bytes requested returned.");
        }
    }
}

std::int64_t Serial::write(std::string_view cText) {
    std::int64_t nWritten = 0;
    shared::recoveryBlock([&] { writeSteps(cText, nWritten); });
    return nWritten;
}

void Serial::writeSteps(std::string_view cText, std::int64_t& nWritten) {
    const platform::WriteResult written =
        port_ ? port_->write(cText, writeWait)
              : platform::WriteResult{0, platform::IoFailure::notStarted, comm::errorInvalidHandle,
                                      false};
    switch (written.failure) {
    case platform::IoFailure::noEvent:
        fail("CreateEvent failed in Serial:Write.", written.error);
        return;
    case platform::IoFailure::notStarted:
        fail("WriteFile failed in Serial:Write.", written.error);
        return;
    case platform::IoFailure::failedWhilePending:
    case platform::IoFailure::none:
        break;
    }
    nWritten = written.waitExpired ? 0 : static_cast<std::int64_t>(written.written);
    if (nWritten != static_cast<std::int64_t>(cText.size())) {
        fail("Error writing to device.", written.error);
    }
}

bool Serial::enableEvents(std::uint32_t nMask) {
    if (eventsEnabled_) {
        return false;
    }
    shared::recoveryBlock([&] { enableSteps(nMask); });
    return eventsEnabled_;
}

void Serial::enableSteps(std::uint32_t nMask) {
    WatchBlock& block = *watch_;
    block.port = port_.get();
    block.notifyWindow = notifyWindow_;
    block.eventMask = nMask;
    block.stopRequest.store(false);
    block.ended.store(false);
    try {
        watchThread_ = std::thread([&block] { commWatchProc(block); });
    } catch (const std::system_error& noThread) {
        block.ended.store(true);
        fail("CreateThread failed in EnableEvent.", static_cast<unsigned>(noThread.code().value()));
        return;
    }
    eventsEnabled_ = true;
}

bool Serial::disableEvents() {
    if (!eventsEnabled_) {
        return true;
    }
    watch_->stopRequest.store(true);
    const auto cleared =
        port_ ? port_->setCommMask(0) : platform::CommStatus::failure(comm::errorInvalidHandle);
    if (!cleared) {
        return fail("SetCommMask failed in DisableEvents.", cleared.error);
    }
    waitForWatchEnd();
    eventsEnabled_ = false;
    return true;
}

// Waits for the thread's end while handling the notification it may be delivering, so that it
// can reach its stop test; then releases the thread. Windows fails a wait that begins after the
// mask was cleared, but Wine lets it wait on; so the mask of an open port is cleared again now
// and then, which wakes a thread that was just about to wait when the stop came.
void Serial::waitForWatchEnd() {
    constexpr auto clearAgainAfter = std::chrono::milliseconds(50);
    auto nextClear = platform::clock().steady() + clearAgainAfter;
    gui::waitServicingSends([&] {
        if (watch_->ended.load(std::memory_order_acquire)) {
            return true;
        }
        if (isOpen_ && port_ && platform::clock().steady() >= nextClear) {
            port_->setCommMask(0);
            nextClear = platform::clock().steady() + clearAgainAfter;
        }
        return false;
    });
    watchThread_.join();
}

} // namespace varo::serial

// Serial ports on the Win32 serial communications functions, opened for overlapped I/O. Each
// read, write and event wait has an event of its own, so that the end of one never ends
// another on the same port.
#include "platform/serial_port.hpp"

#include <windows.h>

#include <cstring>

namespace varo::platform {

namespace {

static_assert(sizeof(DCB) <= sizeof(CommState::untouched));

CommStatus lastError() {
    return CommStatus::failure(GetLastError());
}

// A manual-reset event, not signalled, for one overlapped operation; closed with the object.
class OverlappedEvent {
  public:
    OverlappedEvent() { overlapped_.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    ~OverlappedEvent() {
        if (overlapped_.hEvent) {
            CloseHandle(overlapped_.hEvent);
        }
    }
    OverlappedEvent(const OverlappedEvent&) = delete;
    OverlappedEvent& operator=(const OverlappedEvent&) = delete;
    bool created() const { return overlapped_.hEvent != nullptr; }
    OVERLAPPED* get() { return &overlapped_; }

  private:
    OVERLAPPED overlapped_{};
};

class Win32SerialPort final : public SerialPort {
  public:
    explicit Win32SerialPort(HANDLE handle) : handle_(handle) {}
    ~Win32SerialPort() override {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }

    CommStatus setupComm(std::uint32_t inQueue, std::uint32_t outQueue) override {
        return SetupComm(handle_, inQueue, outQueue) ? CommStatus{} : lastError();
    }

    CommStatus purge(std::uint32_t flags) override {
        return PurgeComm(handle_, flags) ? CommStatus{} : lastError();
    }

    CommStatus getCommState(CommState& state) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(handle_, &dcb)) {
            return lastError();
        }
        std::memcpy(state.untouched, &dcb, sizeof dcb);
        state.baudRate = dcb.BaudRate;
        state.byteSize = dcb.ByteSize;
        state.parity = dcb.Parity;
        state.stopBits = dcb.StopBits;
        return {};
    }

    CommStatus setCommState(const CommState& state) override {
        DCB dcb{};
        std::memcpy(&dcb, state.untouched, sizeof dcb);
        dcb.DCBlength = sizeof dcb;
        dcb.BaudRate = state.baudRate;
        dcb.ByteSize = state.byteSize;
        dcb.Parity = state.parity;
        dcb.StopBits = state.stopBits;
        return SetCommState(handle_, &dcb) ? CommStatus{} : lastError();
    }

    CommStatus getCommTimeouts(CommTimeouts& timeouts) override {
        COMMTIMEOUTS values{};
        if (!GetCommTimeouts(handle_, &values)) {
            return lastError();
        }
        timeouts = {values.ReadIntervalTimeout, values.ReadTotalTimeoutMultiplier,
                    values.ReadTotalTimeoutConstant, values.WriteTotalTimeoutMultiplier,
                    values.WriteTotalTimeoutConstant};
        return {};
    }

    CommStatus setCommTimeouts(const CommTimeouts& timeouts) override {
        COMMTIMEOUTS values{timeouts.readInterval, timeouts.readTotalMultiplier,
                            timeouts.readTotalConstant, timeouts.writeTotalMultiplier,
                            timeouts.writeTotalConstant};
        return SetCommTimeouts(handle_, &values) ? CommStatus{} : lastError();
    }

    CommStatus clearCommError(std::uint32_t& inQueue) override {
        DWORD errors = 0;
        COMSTAT status{};
        if (!ClearCommError(handle_, &errors, &status)) {
            return lastError();
        }
        inQueue = status.cbInQue;
        return {};
    }

    CommStatus setCommMask(std::uint32_t mask) override {
        return SetCommMask(handle_, mask) ? CommStatus{} : lastError();
    }

    CommStatus waitCommEvent(std::uint32_t& events) override {
        OverlappedEvent event;
        if (!event.created()) {
            return lastError();
        }
        DWORD happened = 0;
        if (!WaitCommEvent(handle_, &happened, event.get())) {
            if (GetLastError() != ERROR_IO_PENDING) {
                return lastError();
            }
            DWORD ignored = 0;
            if (!GetOverlappedResult(handle_, event.get(), &ignored, TRUE)) {
                events = happened;
                return lastError();
            }
        }
        events = happened;
        return {};
    }

    ReadResult read(std::size_t count) override {
        ReadResult result;
        OverlappedEvent event;
        if (!event.created()) {
            result.failure = IoFailure::noEvent;
            result.error = GetLastError();
            return result;
        }
        if (count == 0) {
            return result;
        }
        result.bytes.resize(count);
        DWORD got = 0;
        if (!ReadFile(handle_, result.bytes.data(), static_cast<DWORD>(count), &got, event.get())) {
            if (GetLastError() != ERROR_IO_PENDING) {
                result.failure = IoFailure::notStarted;
                result.error = GetLastError();
                got = 0;
            } else {
                while (!GetOverlappedResult(handle_, event.get(), &got, TRUE)) {
                    // Wine reports a read that its time-out ended with nothing as failed
                    // (ERROR_TIMEOUT); Windows reports it done, with what arrived.
                    if (GetLastError() == ERROR_TIMEOUT) {
                        got = static_cast<DWORD>(event.get()->InternalHigh);
                        break;
                    }
                    if (GetLastError() != ERROR_IO_INCOMPLETE) {
                        result.failure = IoFailure::failedWhilePending;
                        result.error = GetLastError();
                        break;
                    }
                }
            }
        }
        result.bytes.resize(got);
        return result;
    }

    WriteResult write(std::string_view bytes, std::chrono::milliseconds wait) override {
        WriteResult result;
        OverlappedEvent event;
        if (!event.created()) {
            result.failure = IoFailure::noEvent;
            result.error = GetLastError();
            return result;
        }
        DWORD written = 0;
        if (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       event.get())) {
            if (GetLastError() != ERROR_IO_PENDING) {
                result.failure = IoFailure::notStarted;
                result.error = GetLastError();
                return result;
            }
            const auto waitMs = static_cast<DWORD>(wait.count());
            if (WaitForSingleObject(event.get()->hEvent, waitMs) == WAIT_OBJECT_0) {
                if (!GetOverlappedResult(handle_, event.get(), &written, TRUE)) {
                    result.failure = IoFailure::failedWhilePending;
                    result.error = GetLastError();
                } else if (written < bytes.size()) {
                    result.error = ERROR_TIMEOUT; // the port's write time-out ended it
                }
            } else {
                // The write must end before its event and buffer go.
                CancelIoEx(handle_, event.get());
                if (!GetOverlappedResult(handle_, event.get(), &written, TRUE)) {
                    result.error = GetLastError();
                }
                result.waitExpired = true;
            }
        }
        result.written = written;
        return result;
    }

    CommStatus close() override {
        if (!CloseHandle(handle_)) {
            return lastError();
        }
        handle_ = INVALID_HANDLE_VALUE;
        return {};
    }

  private:
    HANDLE handle_;
};

} // namespace

OpenResult openSerialPort(std::string_view name) {
    const std::string path(name);
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {nullptr, GetLastError()};
    }
    return {std::make_unique<Win32SerialPort>(handle), 0};
}

} // namespace varo::platform

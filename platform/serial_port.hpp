#pragma once
// Serial (COM) ports with the operations and meaning of the Win32 serial communications
// functions: an exclusive open for overlapped I/O, queue sizes, purge, line settings, time-outs,
// the event mask and its wait, read, write and the queue status. On Windows these are the real
// functions; on Linux our own on termios, where the port names "Com1" to "Com9" map through
// $VARO_WINROOT/dosdevices/comN (a missing link means /dev/ttyS(N-1)).
//
// Failures are results that carry the Windows error code (GetLastError) of the failure.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace varo::platform {

namespace comm {
// Event mask bits (SetCommMask, WaitCommEvent).
inline constexpr std::uint32_t evRxChar = 0x0001;
// PurgeComm flags.
inline constexpr std::uint32_t purgeTxAbort = 0x0001;
inline constexpr std::uint32_t purgeRxAbort = 0x0002;
inline constexpr std::uint32_t purgeTxClear = 0x0004;
inline constexpr std::uint32_t purgeRxClear = 0x0008;
// A time-out of all 32 bits set (MAXDWORD).
inline constexpr std::uint32_t maxDword = 0xFFFFFFFF;
// Parity codes and stop-bit codes of the line settings.
inline constexpr std::uint8_t noParity = 0, oddParity = 1, evenParity = 2, markParity = 3,
                              spaceParity = 4;
inline constexpr std::uint8_t oneStopBit = 0, one5StopBits = 1, twoStopBits = 2;
// Windows error codes that the ports report.
inline constexpr unsigned errorFileNotFound = 2;
inline constexpr unsigned errorAccessDenied = 5; // the port is held by another program
inline constexpr unsigned errorInvalidHandle = 6;
inline constexpr unsigned errorGenFailure = 31;
inline constexpr unsigned errorInvalidParameter = 87;
inline constexpr unsigned errorOperationAborted = 995;
inline constexpr unsigned errorTimeout = 1460;
inline constexpr unsigned errorDeviceNotConnected = 1167;
} // namespace comm

// The outcome of one operation: ok, or the Windows error code of the failure.
struct CommStatus {
    bool ok = true;
    unsigned error = 0;
    static CommStatus failure(unsigned code) { return {false, code}; }
    explicit operator bool() const { return ok; }
};

// The line settings of a port (the DCB). Only the four named members are meant to be changed;
// everything else the port reported (the rest of the DCB on Windows) is carried in `untouched`
// and written back as it was.
struct CommState {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 0; // data bits
    std::uint8_t parity = 0;   // comm::noParity ... comm::spaceParity
    std::uint8_t stopBits = 0; // comm::oneStopBit, one5StopBits, twoStopBits
    std::uint8_t untouched[32] = {};
};

// The five time-outs of a port in milliseconds (COMMTIMEOUTS). A read of n bytes ends when n
// bytes have arrived, or when readTotalMultiplier * n + readTotalConstant ms have passed since it
// began (0 and 0: no limit), or when readInterval ms pass between two bytes after the first
// (0: no limit); readInterval maxDword with both totals 0 returns at once with what is there.
// A write ends after writeTotalMultiplier * n + writeTotalConstant ms (0 and 0: no limit).
struct CommTimeouts {
    std::uint32_t readInterval = 0;
    std::uint32_t readTotalMultiplier = 0;
    std::uint32_t readTotalConstant = 0;
    std::uint32_t writeTotalMultiplier = 0;
    std::uint32_t writeTotalConstant = 0;
};

// How an overlapped read or write failed, with the names of the Win32 steps.
enum class IoFailure {
    none,
    noEvent,           // CreateEvent failed
    notStarted,        // ReadFile/WriteFile failed with an error other than ERROR_IO_PENDING
    failedWhilePending // the pending operation ended in an error (GetOverlappedResult)
};

struct ReadResult {
    std::string bytes; // what was read; fewer than asked for when a time-out ended the read
    IoFailure failure = IoFailure::none;
    unsigned error = 0;
};

struct WriteResult {
    std::size_t written = 0;
    IoFailure failure = IoFailure::none;
    unsigned error = 0;       // also why a write ended short (time-out, cancelled)
    bool waitExpired = false; // the write was cancelled when the caller's wait ran out
};

// An open port. The operations may be called from any thread; at most one thread waits for
// events at a time, and setCommMask from another thread ends that wait.
class SerialPort {
  public:
    virtual ~SerialPort() = default; // closes the port when close() was not called

    // SetupComm: the sizes of the driver's input and output queues.
    virtual CommStatus setupComm(std::uint32_t inQueue, std::uint32_t outQueue) = 0;
    // PurgeComm with comm::purge... flags: empties the queues.
    virtual CommStatus purge(std::uint32_t flags) = 0;
    virtual CommStatus getCommState(CommState& state) = 0;
    virtual CommStatus setCommState(const CommState& state) = 0;
    virtual CommStatus getCommTimeouts(CommTimeouts& timeouts) = 0;
    virtual CommStatus setCommTimeouts(const CommTimeouts& timeouts) = 0;
    // ClearCommError: resets the port's error state (the errors are dropped) and gives the
    // number of bytes waiting in the input queue. Never waits.
    virtual CommStatus clearCommError(std::uint32_t& inQueue) = 0;
    // SetCommMask: the events to wait for; ends a wait under way in another thread, which then
    // reports no event (Wine reports it as failed with errorOperationAborted).
    virtual CommStatus setCommMask(std::uint32_t mask) = 0;
    // WaitCommEvent (overlapped, waited for): blocks until an event of the mask happens, the
    // mask changes or the port fails; events receives the events that happened. The event
    // evRxChar is the arrival of bytes: bytes that arrived since the last wait ended (or since
    // the mask was set) end the wait at once.
    virtual CommStatus waitCommEvent(std::uint32_t& events) = 0;
    // ReadFile (overlapped, waited for) of up to count bytes under the time-outs.
    virtual ReadResult read(std::size_t count) = 0;
    // WriteFile (overlapped) of all bytes; waits at most `wait` for the write to end, and
    // cancels it then (waitExpired).
    virtual WriteResult write(std::string_view bytes, std::chrono::milliseconds wait) = 0;
    // CloseHandle. After success no operation may be called any more.
    virtual CommStatus close() = 0;
};

struct OpenResult {
    std::unique_ptr<SerialPort> port; // empty when the open failed
    unsigned error = 0;
};

// CreateFileA of the port name unchanged, read and write, exclusive, overlapped. A port that
// another program holds fails (errorAccessDenied), as does one that does not exist.
OpenResult openSerialPort(std::string_view name);

} // namespace varo::platform

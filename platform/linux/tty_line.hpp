#pragma once
// The terminal-device side of the Linux serial ports: raw mode, line settings with any baud
// rate (termios2, so 14400, 56000, 128000 and 256000 work where the driver allows them), queue
// flushes and the input count. Kept apart because the kernel's termios2 header cannot be used
// together with the C library's <termios.h>.
#include <cstdint>

namespace varo::platform::linux_host {

struct TtyLine {
    std::uint32_t baudRate = 0;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
    std::uint8_t stopBits = 0; // 0 one, 1 one and a half (5 data bits only), 2 two
};

// The parity bits of a terminal's control flags (PARENB, PARODD, CMSPAR) for a parity code,
// and the parity code that control flags stand for (their other bits do not count).
std::uint32_t ttyParityFlags(std::uint8_t parity);
std::uint8_t ttyParityOf(std::uint32_t controlFlags);

// Each returns false with errno set on failure.
bool ttyMakeRaw(int fd); // binary, no echo, no translation, reads never block
bool ttyReadLine(int fd, TtyLine& line);
bool ttyWriteLine(int fd, const TtyLine& line); // EINVAL for settings the line cannot take
bool ttyFlush(int fd, bool input, bool output);
bool ttyInputWaiting(int fd, std::uint32_t& count);
bool ttySetExclusive(int fd, bool exclusive);

} // namespace varo::platform::linux_host

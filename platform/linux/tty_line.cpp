#include "platform/linux/tty_line.hpp"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace varo::platform::linux_host {

namespace {

bool readTermios(int fd, termios2& settings) {
    return ::ioctl(fd, TCGETS2, &settings) == 0;
}
bool writeTermios(int fd, const termios2& settings) {
    return ::ioctl(fd, TCSETS2, &settings) == 0;
}

tcflag_t sizeFlag(std::uint8_t byteSize) {
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

std::uint8_t byteSizeOf(tcflag_t flags) {
    switch (flags & CSIZE) {
    case CS5:
        return 5;
    case CS6:
        return 6;
    case CS7:
        return 7;
    default:
        return 8;
    }
}

// The combinations Windows takes: 5 to 8 data bits, parity 0 to 4, and one and a half stop
// bits only with 5 data bits, two stop bits only with more (the UART sends one and a half
// stop bits for "two" on 5-bit frames).
bool acceptable(const TtyLine& line) {
    if (line.baudRate == 0 || line.byteSize < 5 || line.byteSize > 8 || line.parity > 4 ||
        line.stopBits > 2) {
        return false;
    }
    if (line.stopBits == 1) {
        return line.byteSize == 5;
    }
    return !(line.stopBits == 2 && line.byteSize == 5);
}

} // namespace

std::uint32_t ttyParityFlags(std::uint8_t parity) {
    switch (parity) {
    case 1:
        return PARENB | PARODD;
    case 2:
        return PARENB;
    case 3:
        return PARENB | CMSPAR | PARODD;
    case 4:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

std::uint8_t ttyParityOf(std::uint32_t flags) {
    if (!(flags & PARENB)) {
        return 0;
    }
    if (flags & CMSPAR) {
        return (flags & PARODD) ? 3 : 4;
    }
    return (flags & PARODD) ? 1 : 2;
}

bool ttyMakeRaw(int fd) {
    termios2 settings{};
    if (!readTermios(fd, settings)) {
        return false;
    }
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON | IXOFF | IXANY);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    settings.c_cflag |= CREAD | CLOCAL;
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    return writeTermios(fd, settings);
}

bool ttyReadLine(int fd, TtyLine& line) {
    termios2 settings{};
    if (!readTermios(fd, settings)) {
        return false;
    }
    line.baudRate = settings.c_ospeed;
    line.byteSize = byteSizeOf(settings.c_cflag);
    line.parity = ttyParityOf(settings.c_cflag);
    const bool extraStop = (settings.c_cflag & CSTOPB) != 0;
    line.stopBits = !extraStop ? 0 : (line.byteSize == 5 ? 1 : 2);
    return true;
}

bool ttyWriteLine(int fd, const TtyLine& line) {
    if (!acceptable(line)) {
        errno = EINVAL;
        return false;
    }
    termios2 settings{};
    if (!readTermios(fd, settings)) {
        return false;
    }
    settings.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB |
                                               PARODD | CMSPAR | CSTOPB);
    settings.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | sizeFlag(line.byteSize) |
                        ttyParityFlags(line.parity) | (line.stopBits != 0 ? CSTOPB : 0);
    settings.c_ispeed = line.baudRate;
    settings.c_ospeed = line.baudRate;
    return writeTermios(fd, settings);
}

bool ttyFlush(int fd, bool input, bool output) {
    if (!input && !output) {
        return true;
    }
    const int queue = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    return ::ioctl(fd, TCFLSH, queue) == 0;
}

bool ttyInputWaiting(int fd, std::uint32_t& count) {
    int waiting = 0;
    if (::ioctl(fd, TIOCINQ, &waiting) != 0) {
        return false;
    }
    count = static_cast<std::uint32_t>(waiting);
    return true;
}

bool ttySetExclusive(int fd, bool exclusive) {
    return ::ioctl(fd, exclusive ? TIOCEXCL : TIOCNXCL) == 0;
}

} // namespace varo::platform::linux_host

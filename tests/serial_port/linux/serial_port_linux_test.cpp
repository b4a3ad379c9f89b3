// What the Linux serial ports add to the common contract: the names and their mapping, a line
// made raw whatever mode it starts in, the parity flags, the baud rates that termios has no
// constant for, and a line that goes away under a wait.
#include "platform/linux/serial_device.hpp"
#include "platform/linux/tty_line.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/serial_port.hpp"
#include "tests/serial_port/port_test_support.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <asm/termbits.h> // the flag values only; tty_line.hpp keeps <termios.h> away
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace varo::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class LinuxSerialPort : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pair.available()) << pair.unavailableReason(); }

    test::ScratchWorld world;
    test::PortPair pair;
};

TEST_F(LinuxSerialPort, NamesMatchWithoutRegardToCaseAndInTheDeviceForm) {
    const std::string number = pair.nearName().substr(3);
    for (const std::string& name : {"cOM" + number, "\\\\.\\com" + number}) {
        OpenResult opened = openSerialPort(name);
        ASSERT_TRUE(opened.port) << name;
        EXPECT_TRUE(opened.port->close());
    }
    for (const char* notAPort : {"Com0", "Com", "Com10", "LPT1", "Com1x", "\\\\.\\COM0"}) {
        EXPECT_EQ(openSerialPort(notAPort).error, comm::errorFileNotFound) << notAPort;
    }
}

TEST(LinuxSerialPortNames, AComNameOpensItsDosdevicesLinkElseTheTtySOneBelowIt) {
    test::ScratchWorld world;
    const fs::path dosdevices = linux_host::windowsRoot() / "dosdevices";
    fs::create_symlink("/dev/null", dosdevices / "com3");
    const std::pair<const char*, fs::path> cases[] = {
        {"Com1", "/dev/ttyS0"},
        {"cOM9", "/dev/ttyS8"},
        {"\\\\.\\COM12", "/dev/ttyS11"},
        {"COM3", dosdevices / "com3"}, // the link wins
        {"\\\\.\\com3", dosdevices / "com3"},
        {"Com4", "/dev/ttyS3"},
        {"Com0", ""},
        {"LPT1", ""},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(linux_host::serialDevicePath(name), device) << name;
    }
}

// A pty keeps no parity, so the flags that a port would get are checked here.
TEST(LinuxSerialLine, TheFiveParityCodesMapOntoTheTermiosFlagsAndBack) {
    const std::pair<std::uint8_t, std::uint32_t> cases[] = {
        {0, 0},
        {1, PARENB | PARODD},
        {2, PARENB},
        {3, PARENB | CMSPAR | PARODD},
        {4, PARENB | CMSPAR},
    };
    for (const auto& [parity, flags] : cases) {
        EXPECT_EQ(linux_host::ttyParityFlags(parity), flags) << int{parity};
        EXPECT_EQ(linux_host::ttyParityOf(flags | CS8 | CREAD | CLOCAL | CSTOPB), parity)
            << int{parity};
    }
    EXPECT_EQ(linux_host::ttyParityOf(PARODD | CMSPAR), 0); // without PARENB there is none
}

TEST_F(LinuxSerialPort, AFileThatIsNoTerminalIsNoPort) {
    std::ofstream(world.hostPath() / "plain") << "text";
    fs::create_symlink(world.hostPath() / "plain",
                       linux_host::windowsRoot() / "dosdevices" / "com8");
    EXPECT_EQ(openSerialPort("COM8").error, comm::errorFileNotFound);
}

// A pseudo-terminal made here, not by socat: its line starts in the kernel's default (cooked)
// mode, as a real /dev/ttyS* does, so only the port's own raw step can make it binary. The
// master end stays with the test; COM7 leads to the slave end.
class CookedLine {
  public:
    CookedLine() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            return;
        }
        const char* slave = ::ptsname(master_);
        if (slave != nullptr) {
            fs::create_symlink(slave, linux_host::windowsRoot() / "dosdevices" / "com7");
            ready_ = true;
        }
    }
    ~CookedLine() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    CookedLine(const CookedLine&) = delete;
    CookedLine& operator=(const CookedLine&) = delete;

    bool ready() const { return ready_; }
    static std::string portName() { return "Com7"; }
    // The slave's settings, as the master end reports and changes them.
    termios2 settings() const {
        termios2 line{};
        EXPECT_EQ(::ioctl(master_, TCGETS2, &line), 0);
        return line;
    }
    bool change(const termios2& line) const { return ::ioctl(master_, TCSETS2, &line) == 0; }
    bool send(const std::string& bytes) const {
        return ::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Up to `count` bytes that arrive at the master end within 10 s.
    std::string receive(std::size_t count) const {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
            char buffer[512];
            const auto n = ::read(master_, buffer, std::min(sizeof buffer, count - got.size()));
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                break;
            }
            pollfd watched{master_, POLLIN, 0};
            ::poll(&watched, 1, 100);
        }
        return got;
    }

  private:
    int master_ = -1;
    bool ready_ = false;
};

// Every byte value crosses the line unchanged both ways: no CR turned into LF or dropped, no
// LF sent as CR LF, no XON/XOFF taken as flow control, no Ctrl-C, Ctrl-Z or DEL taken as a
// control character, no eighth bit stripped or 0xFF doubled, nothing echoed back. The line
// starts as the kernel makes it, or with every translation on that an earlier program (stty)
// may have left.
TEST(LinuxSerialRawLine, EveryByteCrossesALineThatStartedCookedUnchangedBothWays) {
    struct Case {
        const char* what;
        tcflag_t input;
        tcflag_t output;
        tcflag_t local;
    };
    const Case cases[] = {
        {"the kernel's default", 0, 0, 0},
        {"every translation left on", ISTRIP | INLCR | IGNCR | PARMRK | IXOFF | IXANY | IUCLC,
         OLCUC | OCRNL | ONLRET, ECHONL | XCASE},
    };
    // Every value twice: a byte that the line adds or drops in the first round shifts the
    // second.
    std::string every;
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value) {
            every.push_back(static_cast<char>(value));
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchWorld world;
        CookedLine line;
        ASSERT_TRUE(line.ready()) << "no pseudo-terminal: errno " << errno;
        termios2 before = line.settings();
        ASSERT_TRUE((before.c_iflag & ICRNL) && (before.c_iflag & IXON) &&
                    (before.c_oflag & OPOST) && (before.c_lflag & ICANON) &&
                    (before.c_lflag & ECHO) && (before.c_lflag & ISIG))
            << "the line does not start cooked";
        before.c_iflag |= c.input;
        before.c_oflag |= c.output;
        before.c_lflag |= c.local;
        ASSERT_TRUE(line.change(before));
        auto port = test::openPort(CookedLine::portName());
        ASSERT_TRUE(port);
        ASSERT_TRUE(port->setCommTimeouts({0, 0, 10000, 0, 10000})); // a read waits 10 s at most

        ASSERT_TRUE(line.send(every));
        EXPECT_EQ(port->read(every.size()).bytes, every) << "from the far end to the port";
        // Anything echoed by the line would arrive at the far end ahead of what the port sends.
        ASSERT_EQ(port->write(every, 10s).written, every.size());
        EXPECT_EQ(line.receive(every.size()), every) << "from the port to the far end";
    }
}

TEST_F(LinuxSerialPort, EveryBaudRateTheConverterOffersReadsBack) {
    auto port = test::openPort(pair.nearName());
    ASSERT_TRUE(port);
    for (const std::uint32_t baud : {110u, 300u, 14400u, 56000u, 128000u, 256000u}) {
        CommState state;
        ASSERT_TRUE(port->getCommState(state));
        state.baudRate = baud;
        ASSERT_TRUE(port->setCommState(state)) << baud;
        ASSERT_TRUE(port->getCommState(state));
        EXPECT_EQ(state.baudRate, baud);
    }
    // A pty keeps its frame at 8N1 whatever is set, so only the baud rates can be seen here.
}

TEST_F(LinuxSerialPort, SettingsWindowsRefusesAreRefused) {
    auto port = test::openPort(pair.nearName());
    ASSERT_TRUE(port);
    CommState good;
    ASSERT_TRUE(port->getCommState(good));
    const auto refused = [&](auto change) {
        CommState state = good;
        change(state);
        const CommStatus status = port->setCommState(state);
        return !status && status.error == comm::errorInvalidParameter;
    };
    EXPECT_TRUE(refused([](CommState& s) { s.baudRate = 0; }));
    EXPECT_TRUE(refused([](CommState& s) { s.byteSize = 9; }));
    EXPECT_TRUE(refused([](CommState& s) { s.parity = 5; }));
    EXPECT_TRUE(refused([](CommState& s) { s.stopBits = comm::one5StopBits; })); // 8 data bits
    EXPECT_TRUE(refused([](CommState& s) {
        s.byteSize = 5;
        s.stopBits = comm::twoStopBits;
    }));
}

TEST_F(LinuxSerialPort, AWaitFailsWhenTheLineGoesAway) {
    auto port = test::openPort(pair.nearName());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setCommMask(comm::evRxChar));
    test::EventWait wait(*port);
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(pair.cut());
    ASSERT_TRUE(wait.endsWithin(10s));
    EXPECT_FALSE(wait.status().ok);
    EXPECT_EQ(wait.status().error, comm::errorDeviceNotConnected);
}

TEST_F(LinuxSerialPort, ClosingThePortEndsAPendingWait) {
    auto port = test::openPort(pair.nearName());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setCommMask(comm::evRxChar));
    test::EventWait wait(*port);
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(port->close());
    ASSERT_TRUE(wait.endsWithin(10s));
    EXPECT_EQ(wait.status().error, comm::errorOperationAborted);
}

TEST_F(LinuxSerialPort, AWriteThatCannotGoOutEndsWhenTheCallersWaitRunsOut) {
    auto port = test::openPort(pair.nearName());
    ASSERT_TRUE(port);
    ASSERT_TRUE(port->setCommTimeouts({comm::maxDword, 0, 0, 0, 0}));
    // Nobody reads the far end: the queues fill up and the write stalls.
    const std::string block(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    const WriteResult result = port->write(block, 200ms);
    EXPECT_TRUE(result.waitExpired);
    EXPECT_LT(result.written, block.size());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms);
}

} // namespace
} // namespace varo::platform

namespace varo::platform {
namespace {

// A reader that stopped short of bytes (its queue status came before they were readable) is not
// left waiting for an arrival that a sender blocked on the full line can never make.
TEST(LinuxSerialPortEvents, BytesLeftUnreadAreReportedAgainAfterAWhileNotAtOnce) {
    test::ScratchWorld world;
    test::PortPair pair;
    ASSERT_TRUE(pair.available()) << pair.unavailableReason();
    OpenResult nearOpen = openSerialPort(pair.nearName());
    OpenResult farOpen = openSerialPort(pair.farName());
    ASSERT_TRUE(nearOpen.port && farOpen.port);
    SerialPort& nearPort = *nearOpen.port;
    ASSERT_TRUE(nearPort.setCommMask(comm::evRxChar));
    {
        test::EventWait first(nearPort);
        ASSERT_EQ(farOpen.port->write("ab", 1000ms).written, 2u);
        ASSERT_TRUE(first.endsWithin(10s));
    }
    ASSERT_TRUE(test::waitForInQueue(nearPort, 2));
    test::EventWait again(nearPort);
    EXPECT_FALSE(again.endsWithin(100ms));
    ASSERT_TRUE(again.endsWithin(10s));
    EXPECT_TRUE(again.events() & comm::evRxChar);
}

} // namespace
} // namespace varo::platform

// What the Linux serial ports add to the common contract: the names and their mapping, the
// parity flags, the baud rates that termios has no constant for, and a line that goes away
// under a wait.
#include "platform/linux/serial_device.hpp"
#include "platform/linux/tty_line.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/serial_port.hpp"
#include "tests/serial_port/port_test_support.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <asm/termbits.h> // the flag values only; tty_line.hpp keeps <termios.h> away
#include <filesystem>
#include <fstream>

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

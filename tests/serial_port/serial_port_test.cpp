// The serial-port operations on a pair of ports joined back to back. The same tests run on the
// Linux layer and, compiled for Windows, on the Win32 functions under Wine.
#include "platform/serial_port.hpp"
#include "tests/serial_port/port_test_support.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace varo::platform {
namespace {

using namespace std::chrono_literals;
using test::EventWait;
using test::openPort;
using test::waitForInQueue;

class SerialPortContract : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pair.available()) {
            GTEST_SKIP() << pair.unavailableReason();
        }
        nearPort = openPort(pair.nearName());
        farPort = openPort(pair.farName());
        ASSERT_TRUE(nearPort && farPort);
    }

    test::ScratchWorld world;
    test::PortPair pair;
    std::unique_ptr<SerialPort> nearPort;
    std::unique_ptr<SerialPort> farPort;
};

TEST_F(SerialPortContract, LineSettingsAndTimeoutsReadBackAsSet) {
    EXPECT_TRUE(nearPort->setupComm(4096, 4096));
    EXPECT_TRUE(nearPort->purge(0x0F));

    const CommTimeouts timeouts{comm::maxDword, 500, 1000, 0, 1000};
    ASSERT_TRUE(nearPort->setCommTimeouts(timeouts));
    CommTimeouts readBack;
    ASSERT_TRUE(nearPort->getCommTimeouts(readBack));
    EXPECT_EQ(readBack.readInterval, comm::maxDword);
    EXPECT_EQ(readBack.readTotalMultiplier, 500u);
    EXPECT_EQ(readBack.readTotalConstant, 1000u);
    EXPECT_EQ(readBack.writeTotalMultiplier, 0u);
    EXPECT_EQ(readBack.writeTotalConstant, 1000u);

    CommState state;
    ASSERT_TRUE(nearPort->getCommState(state));
    state.baudRate = 9600;
    state.byteSize = 8;
    state.parity = comm::noParity;
    state.stopBits = comm::oneStopBit;
    ASSERT_TRUE(nearPort->setCommState(state));
    CommState after;
    ASSERT_TRUE(nearPort->getCommState(after));
    EXPECT_EQ(after.baudRate, 9600u);
    EXPECT_EQ(after.byteSize, 8);
    EXPECT_EQ(after.parity, comm::noParity);
    EXPECT_EQ(after.stopBits, comm::oneStopBit);
}

TEST_F(SerialPortContract, BytesAreReadOneByOneWhileTheQueueCountsDown) {
    ASSERT_TRUE(farPort->write("12345", 1000ms).written == 5);
    ASSERT_TRUE(waitForInQueue(*nearPort, 5));
    for (const char expected : std::string("12345")) {
        const ReadResult one = nearPort->read(1);
        EXPECT_EQ(one.failure, IoFailure::none);
        EXPECT_EQ(one.bytes, std::string(1, expected));
    }
    std::uint32_t left = 99;
    ASSERT_TRUE(nearPort->clearCommError(left));
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(nearPort->read(0).bytes, "");
}

TEST_F(SerialPortContract, AReadEndsWithWhatArrivedWhenItsTimeRunsOut) {
    ASSERT_TRUE(nearPort->setCommTimeouts({comm::maxDword, 50, 100, 0, 1000}));
    ASSERT_TRUE(farPort->write("abc", 1000ms).written == 3);
    ASSERT_TRUE(waitForInQueue(*nearPort, 3));

    const auto start = std::chrono::steady_clock::now();
    const ReadResult shortRead = nearPort->read(5);
    EXPECT_EQ(shortRead.failure, IoFailure::none);
    EXPECT_EQ(shortRead.bytes, "abc");

    const ReadResult nothing = nearPort->read(1);
    EXPECT_EQ(nothing.failure, IoFailure::none);
    EXPECT_EQ(nothing.bytes, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(SerialPortContract, WrittenBytesArriveAtTheOtherEnd) {
    const WriteResult written = nearPort->write(std::string("A\r\n\0\xff", 5), 1000ms);
    EXPECT_EQ(written.failure, IoFailure::none);
    EXPECT_EQ(written.written, 5u);
    EXPECT_FALSE(written.waitExpired);
    ASSERT_TRUE(waitForInQueue(*farPort, 5));
    EXPECT_EQ(farPort->read(5).bytes, std::string("A\r\n\0\xff", 5));
}

TEST_F(SerialPortContract, TheEventWaitEndsOnReceivedCharacters) {
    ASSERT_TRUE(nearPort->setCommMask(comm::evRxChar));
    EventWait wait(*nearPort);
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(wait.ended());
    ASSERT_EQ(farPort->write("x", 1000ms).written, 1u);
    ASSERT_TRUE(wait.endsWithin(10s));
    EXPECT_TRUE(wait.status().ok);
    EXPECT_TRUE(wait.events() & comm::evRxChar);
}

TEST_F(SerialPortContract, CharactersWaitingUnreadEndTheNextWaitAtOnce) {
    ASSERT_TRUE(nearPort->setCommMask(comm::evRxChar));
    {
        EventWait first(*nearPort);
        ASSERT_EQ(farPort->write("ab", 1000ms).written, 2u);
        ASSERT_TRUE(first.endsWithin(10s));
    }
    ASSERT_TRUE(waitForInQueue(*nearPort, 2));
    ASSERT_EQ(farPort->write("c", 1000ms).written, 1u);
    ASSERT_TRUE(waitForInQueue(*nearPort, 3));
    EventWait second(*nearPort);
    ASSERT_TRUE(second.endsWithin(10s));
    EXPECT_TRUE(second.events() & comm::evRxChar);
}

TEST_F(SerialPortContract, ClearingTheMaskEndsAPendingWaitWithoutAnEvent) {
    ASSERT_TRUE(nearPort->setCommMask(comm::evRxChar));
    EventWait wait(*nearPort);
    std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(wait.ended());
    ASSERT_TRUE(nearPort->setCommMask(0));
    ASSERT_TRUE(wait.endsWithin(10s));
    EXPECT_FALSE(wait.events() & comm::evRxChar);
    if (!wait.status().ok) {
        EXPECT_EQ(wait.status().error, comm::errorOperationAborted); // as Wine reports it
    }
}

TEST_F(SerialPortContract, APortThatIsHeldCannotBeOpenedAgainUntilItIsClosed) {
    if (!test::exclusiveOpenEnforced()) {
        GTEST_SKIP() << "Wine lets a held serial port be opened again";
    }
    const OpenResult second = openSerialPort(pair.nearName());
    EXPECT_FALSE(second.port);
    EXPECT_EQ(second.error, comm::errorAccessDenied);
    ASSERT_TRUE(nearPort->close());
    nearPort.reset();
    EXPECT_TRUE(openSerialPort(pair.nearName()).port);
}

TEST(SerialPortOpen, APortThatDoesNotExistFails) {
    test::ScratchWorld world;
    const OpenResult result = openSerialPort(test::missingPortName());
    EXPECT_FALSE(result.port);
    EXPECT_EQ(result.error, comm::errorFileNotFound);
}

} // namespace
} // namespace varo::platform

// SERIAL on a port that the test drives: the set-up steps and their failure paths, the line
// settings it accepts, reads, writes and the error text it keeps.
#include "serial/serial.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace varo::serial {
namespace {

using Calls = std::vector<std::string>;
namespace box = platform::gui::box;

class SerialTest : public ::testing::Test {
  protected:
    test::ScratchWorld world; // ERROR.TXT goes into the current directory
    platform::gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
    std::shared_ptr<test::FakeLine> line = std::make_shared<test::FakeLine>();
    Serial serial{std::nullopt, test::fakeOpener(line)};

    const std::vector<platform::gui::headless::BoxRecord>& boxes() const { return gui.op.boxes(); }
};

TEST_F(SerialTest, AClosedPortRefusesQuietlyExceptForThePurge) {
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(serial.errorDesc(), "");
    EXPECT_EQ(serial.errorCode(), "0");
    EXPECT_EQ(serial.baud(), 0u);
    EXPECT_EQ(serial.receiverPending(), 0);
    EXPECT_FALSE(serial.close());
    EXPECT_FALSE(serial.setProtocol());
    EXPECT_FALSE(serial.getProtocol());
    EXPECT_FALSE(serial.setTimeout());
    EXPECT_FALSE(serial.getTimeout());
    EXPECT_TRUE(serial.disableEvents());
    EXPECT_EQ(serial.errorDesc(), "");

    EXPECT_FALSE(serial.flush());
    EXPECT_EQ(serial.errorDesc(), "PurgeComm failed.");
    EXPECT_EQ(serial.errorCode(), "6");
    EXPECT_EQ(serial.read(1), "");
    EXPECT_EQ(serial.errorDesc(), "ReadFile failed in Serial:ReadCommBlock(2).");
    EXPECT_TRUE(line->calls().empty());
}

TEST_F(SerialTest, OpenSetsUpQueuesTimeoutsAndLineKeepingTheRestOfTheSettings) {
    line->state.baudRate = 1200;
    line->state.byteSize = 7;
    line->state.parity = 2;
    line->state.stopBits = 2;
    std::memset(line->state.untouched, 0xA5, sizeof line->state.untouched);

    ASSERT_TRUE(serial.open("Com2"));
    EXPECT_TRUE(serial.isOpen());
    EXPECT_EQ(line->calls(), (Calls{"open", "setupComm", "purge", "setCommTimeouts", "getCommState",
                                    "setCommState"}));
    EXPECT_EQ(line->inQueueSize, 4096u);
    EXPECT_EQ(line->outQueueSize, 4096u);
    EXPECT_EQ(line->timeouts.readInterval, 0xFFFFFFFFu);
    EXPECT_EQ(line->timeouts.readTotalMultiplier, 500u);
    EXPECT_EQ(line->timeouts.readTotalConstant, 1000u);
    EXPECT_EQ(line->timeouts.writeTotalMultiplier, 0u);
    EXPECT_EQ(line->timeouts.writeTotalConstant, 1000u);
    EXPECT_EQ(line->state.baudRate, 9600u);
    EXPECT_EQ(line->state.byteSize, 8);
    EXPECT_EQ(line->state.parity, 0);
    EXPECT_EQ(line->state.stopBits, 0);
    EXPECT_EQ(line->state.untouched[0], 0xA5);
    EXPECT_EQ(line->state.untouched[31], 0xA5);
    EXPECT_EQ(serial.baud(), 9600u);
    EXPECT_EQ(serial.readTimeoutMultiplier(), 500u);
}

TEST_F(SerialTest, QueueSizesCountAtTheNextOpen) {
    EXPECT_EQ(serial.receiveBufferSize(8192), 8192u);
    EXPECT_EQ(serial.transmitBufferSize(), 4096u);
    ASSERT_TRUE(serial.open("Com2"));
    EXPECT_EQ(line->inQueueSize, 8192u);
    EXPECT_EQ(line->outQueueSize, 4096u);
}

TEST_F(SerialTest, LineSettersTakeOnlyTheirAcceptedValues) {
    ASSERT_TRUE(serial.open("Com2"));
    for (const std::int64_t baud :
         {110, 300, 600, 1200, 2400, 4800, 14400, 19200, 38400, 56000, 128000, 256000, 9600}) {
        EXPECT_EQ(serial.baud(baud), baud);
    }
    for (const std::int64_t refused : {57600LL, 115200LL, 0LL, -9600LL, 75LL, 4294977896LL}) {
        EXPECT_EQ(serial.baud(refused), 9600u) << refused;
    }
    EXPECT_EQ(serial.byteSize(6), 8);
    EXPECT_EQ(serial.byteSize(9), 8);
    EXPECT_EQ(serial.byteSize(7), 7);
    EXPECT_EQ(serial.parity(5), 0);
    EXPECT_EQ(serial.parity(-1), 0);
    EXPECT_EQ(serial.parity(4), 4);
    EXPECT_EQ(serial.stopBits(3), 0);
    EXPECT_EQ(serial.stopBits(1), 1); // one and a half
    EXPECT_EQ(serial.stopBits(2), 2);
    EXPECT_EQ(serial.errorDesc(), "");
    EXPECT_EQ(line->state.baudRate, 9600u); // no setter touches the port
    ASSERT_TRUE(serial.setProtocol());
    EXPECT_EQ(line->state.byteSize, 7);
    EXPECT_EQ(line->state.parity, 4);
    EXPECT_EQ(line->state.stopBits, 2);
}

TEST_F(SerialTest, EachFailingOpenStepLeavesThePortClosedAndOpenableAgain) {
    struct Case {
        const char* operation;
        const char* text;
    };
    for (const Case c :
         {Case{"open", "CreateFile failed in Open."},
          Case{"setupComm", "SetupComm failed in Open."}, Case{"purge", "PurgeComm failed."},
          Case{"setCommTimeouts", "SetCommTimeouts failed in SetTimeOut."},
          Case{"getCommState", "GetCommState failed in GetProtocol."},
          Case{"setCommState", "SetCommState failed in SetProtocol."}}) {
        line->failOn(c.operation, 31);
        EXPECT_FALSE(serial.open("Com2")) << c.operation;
        EXPECT_FALSE(serial.isOpen());
        EXPECT_EQ(serial.errorDesc(), c.text);
        EXPECT_EQ(serial.errorCode(), "31");
        EXPECT_EQ(line->opens(), line->closes()) << c.operation;
        EXPECT_EQ(serial.receiverPending(), 0);
        EXPECT_FALSE(serial.close());

        line->clearFailures();
        EXPECT_TRUE(serial.open("Com2")) << c.operation;
        EXPECT_EQ(serial.errorDesc(), c.text); // a success clears neither text nor code
        EXPECT_EQ(serial.errorCode(), "31");
        ASSERT_TRUE(serial.close());
        EXPECT_FALSE(serial.isOpen());
    }
}

TEST_F(SerialTest, ARuntimeErrorInOpenIsLoggedAndEndsThroughTheFailurePath) {
    line->throwOn("getCommState");
    EXPECT_FALSE(serial.open("Com2"));
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(line->opens(), line->closes());
    EXPECT_NE(world.readFile("ERROR.TXT").find("getCommState"), std::string::npos);
}

TEST_F(SerialTest, OpeningAnOpenPortClosesItFirst) {
    ASSERT_TRUE(serial.open("Com2"));
    ASSERT_TRUE(serial.open("Com2"));
    EXPECT_EQ(line->opens(), 2);
    EXPECT_EQ(line->closes(), 1);
}

TEST_F(SerialTest, TimeoutsGoToThePortOnlyAtSetTimeout) {
    ASSERT_TRUE(serial.open("Com2"));
    EXPECT_EQ(serial.readIntervalTimeout(7), 7u);
    EXPECT_EQ(serial.writeTimeoutMultiplier(0xFFFFFFFF), 0xFFFFFFFFu);
    EXPECT_EQ(line->timeouts.readInterval, 0xFFFFFFFFu);
    ASSERT_TRUE(serial.setTimeout());
    EXPECT_EQ(line->timeouts.readInterval, 7u);
    line->timeouts.readTotalConstant = 55;
    ASSERT_TRUE(serial.getTimeout());
    EXPECT_EQ(serial.readTimeoutConstant(), 55u);

    line->failOn("getCommTimeouts", 1);
    EXPECT_FALSE(serial.getTimeout());
    EXPECT_EQ(serial.errorDesc(), "GetCommTimeouts failed in GetTimeOut.");
}

TEST_F(SerialTest, BytesAreReadOneAtATimeAsTheQueueReportsThem) {
    ASSERT_TRUE(serial.open("Com2"));
    line->receive("AB");
    EXPECT_EQ(serial.receiverPending(), 2);
    EXPECT_EQ(serial.read(), "A");
    EXPECT_EQ(serial.read(1), "B");
    EXPECT_EQ(serial.receiverPending(), 0);
    line->receive("C");
    EXPECT_EQ(serial.read(0), "");
    EXPECT_EQ(serial.receiverPending(), 1);
    EXPECT_TRUE(boxes().empty());

    line->failOn("clearCommError", 5);
    EXPECT_EQ(serial.receiverPending(), 0);
    EXPECT_EQ(serial.errorDesc(), "");
}

TEST_F(SerialTest, AShortReadReturnsWhatCameAfterTheReadTestBox) {
    ASSERT_TRUE(serial.open("Com2"));
    line->receive("abc");
    EXPECT_EQ(serial.read(5), "abc");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].caption, "ReadTest");
    EXPECT_EQ(boxes()[0].text, "Not all bytes requested returned.");
    EXPECT_EQ(boxes()[0].type, box::ok);
    EXPECT_EQ(boxes()[0].ownerCaption, "");

    EXPECT_EQ(serial.read(1), ""); // nothing came at all: no box
    EXPECT_EQ(boxes().size(), 1u);
    EXPECT_EQ(serial.errorDesc(), "");
}

TEST_F(SerialTest, ReadFailuresSetTheirTextAndResetThePortsErrorState) {
    ASSERT_TRUE(serial.open("Com2"));
    line->receive("x");
    struct Case {
        const char* operation;
        const char* text;
        bool clearsError;
    };
    for (const Case c : {Case{"readEvent", "CreateEvent failed in Read.", false},
                         Case{"readPending", "ReadFile failed in Serial:ReadCommBlock(1).", true},
                         Case{"read", "ReadFile failed in Serial:ReadCommBlock(2).", true}}) {
        line->clearFailures();
        line->failOn(c.operation, 23);
        const std::size_t before = line->calls().size();
        EXPECT_EQ(serial.read(1), "");
        EXPECT_EQ(serial.errorDesc(), c.text);
        EXPECT_EQ(serial.errorCode(), "23");
        const Calls calls = line->calls();
        ASSERT_GT(calls.size(), before);
        EXPECT_EQ(calls.back() == "clearCommError", c.clearsError) << c.operation;
    }
}

TEST_F(SerialTest, ARuntimeErrorInReadGivesTheEmptyText) {
    ASSERT_TRUE(serial.open("Com2"));
    line->receive("x");
    line->throwOn("read(1)");
    EXPECT_EQ(serial.read(1), "");
    EXPECT_NE(world.readFile("ERROR.TXT").find("read(1)"), std::string::npos);
}

TEST_F(SerialTest, WritesReportEveryShortfall) {
    ASSERT_TRUE(serial.open("Com2"));
    EXPECT_EQ(serial.write("hello"), 5);
    EXPECT_EQ(line->output(), "hello");
    EXPECT_EQ(serial.errorDesc(), "");

    line->limitWrites(2);
    EXPECT_EQ(serial.write("world"), 2);
    EXPECT_EQ(serial.errorDesc(), "Error writing to device.");
    EXPECT_EQ(serial.errorCode(), "1460");

    line->stallWrites();
    EXPECT_EQ(serial.write("late"), 0);
    EXPECT_EQ(serial.errorDesc(), "Error writing to device.");
    EXPECT_EQ(serial.errorCode(), "995");

    line->failOn("write", 22);
    EXPECT_EQ(serial.write("x"), 0);
    EXPECT_EQ(serial.errorDesc(), "WriteFile failed in Serial:Write.");
    line->failOn("writeEvent", 8);
    EXPECT_EQ(serial.write("x"), 0);
    EXPECT_EQ(serial.errorDesc(), "CreateEvent failed in Serial:Write.");
}

TEST_F(SerialTest, CloseEmptiesTheQueuesFirstAndKeepsThePortWhenTheCloseFails) {
    ASSERT_TRUE(serial.open("Com2"));
    line->failOn("close", 6);
    EXPECT_FALSE(serial.close());
    EXPECT_EQ(serial.errorDesc(), "CloseHandle failed.");
    EXPECT_TRUE(serial.isOpen());
    line->clearFailures();
    const std::size_t before = line->calls().size();
    EXPECT_TRUE(serial.close());
    const Calls calls = line->calls();
    EXPECT_EQ(Calls(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end()),
              (Calls{"purge", "close"}));
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(line->closes(), 1);
}

TEST(BitFunctions, SetAndTestOneBitCountedFromZero) {
    EXPECT_EQ(setBit(0, 0), 1);
    EXPECT_EQ(setBit(5, 1), 7);
    EXPECT_EQ(setBit(5, 2), 5);
    EXPECT_EQ(setBit(0, 31), INT32_MIN);
    EXPECT_EQ(testBit(6, 1), 2);
    EXPECT_EQ(testBit(6, 0), 0);
    EXPECT_EQ(testBit(-1, 31), INT32_MIN);
    EXPECT_EQ(setBit(5, 32), 5);
    EXPECT_EQ(testBit(-1, -1), 0);
}

} // namespace
} // namespace varo::serial

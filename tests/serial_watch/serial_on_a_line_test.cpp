// SERIAL and the receiving edit control on a real pair of ports joined back to back: the set-up
// on a port, reading and writing, a held port, and telegrams end to end under load.
#include "serial/serial_mle.hpp"
#include "tests/serial/recording_report.hpp"
#include "tests/serial_port/port_test_support.hpp"
#include "tests/serial_watch/receiving_window.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

namespace varo::serial {
namespace {

using test::RecordingReport;

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
namespace gui = platform::gui;
namespace comm = platform::comm;

bool pendingWithin(Serial& serial, std::int64_t count, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (serial.receiverPending() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

class SerialOnALine : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pair.available()) {
            GTEST_SKIP() << pair.unavailableReason();
        }
        farPort = test::openPort(pair.farName());
        ASSERT_TRUE(farPort);
    }

    test::ScratchWorld world;
    test::HeadlessGui gui{test::receivingModule()};
    test::PortPair pair;
    std::unique_ptr<platform::SerialPort> farPort;
};

TEST_F(SerialOnALine, OpenSetsUpThePortForReadingAndWriting) {
    Serial serial;
    ASSERT_TRUE(serial.open(pair.nearName())) << serial.errorDesc() << " " << serial.errorCode();
    EXPECT_TRUE(serial.isOpen());
    ASSERT_TRUE(serial.getProtocol());
    EXPECT_EQ(serial.baud(), 9600u);
    EXPECT_EQ(serial.byteSize(), 8);
    EXPECT_EQ(serial.parity(), 0);
    EXPECT_EQ(serial.stopBits(), 0);
    ASSERT_TRUE(serial.getTimeout());
    EXPECT_EQ(serial.readIntervalTimeout(), 0xFFFFFFFFu);
    EXPECT_EQ(serial.readTimeoutMultiplier(), 500u);
    EXPECT_EQ(serial.readTimeoutConstant(), 1000u);
    EXPECT_EQ(serial.writeTimeoutConstant(), 1000u);
    serial.baud(19200);
    EXPECT_TRUE(serial.setProtocol());

    ASSERT_EQ(farPort->write("xyz", 1000ms).written, 3u);
    ASSERT_TRUE(pendingWithin(serial, 3));
    EXPECT_EQ(serial.read(), "x");
    serial.readTimeoutMultiplier(10);
    serial.readTimeoutConstant(50);
    ASSERT_TRUE(serial.setTimeout());
    EXPECT_EQ(serial.read(5), "yz");
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].caption, "ReadTest");

    EXPECT_EQ(serial.write("hello"), 5);
    ASSERT_TRUE(test::waitForInQueue(*farPort, 5));
    EXPECT_EQ(farPort->read(5).bytes, "hello");
    EXPECT_TRUE(serial.close());
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(serial.errorDesc(), "");
}

TEST_F(SerialOnALine, APortThatIsHeldOrMissingCannotBeOpened) {
    Serial missing;
    EXPECT_FALSE(missing.open(test::missingPortName()));
    EXPECT_EQ(missing.errorDesc(), "CreateFile failed in Open.");
    EXPECT_EQ(missing.errorCode(), "2");
    EXPECT_FALSE(missing.isOpen());

    if (!test::exclusiveOpenEnforced()) {
        GTEST_SKIP() << "Wine lets a held serial port be opened again";
    }
    Serial holder;
    ASSERT_TRUE(holder.open(pair.nearName()));
    Serial second;
    EXPECT_FALSE(second.open(pair.nearName()));
    EXPECT_EQ(second.errorDesc(), "CreateFile failed in Open.");
    EXPECT_EQ(second.errorCode(), "5");
    EXPECT_FALSE(second.isOpen());
    ASSERT_TRUE(holder.close());
    EXPECT_TRUE(second.open(pair.nearName()));
}

// The converter end to end: telegrams written to the far port as fast as it takes them become
// packets in the ring. The receiving control reads everything that arrives while it handles one
// notification, so a flood can fill the ring before the converter window's timer (here the
// loop that takes packets out between notifications) gets its turn.
class EndToEnd : public SerialOnALine, protected test::RecordingReceiver {
  protected:
    void SetUp() override {
        SerialOnALine::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(mle.device().open(pair.nearName())) << mle.device().errorDesc();
        ASSERT_TRUE(mle.device().enableEvents(comm::evRxChar));
        ASSERT_TRUE(
            farPort->setCommTimeouts({comm::maxDword, 0, 0, 0, 0})); // writes never end short
        for (int n = 1; n <= telegrams; ++n) {
            char text[16];
            std::snprintf(text, sizeof text, n % 7 == 0 ? "$K%06d" : "FMS%06d", n);
            sent.emplace_back(text);
        }
    }
    void TearDown() override {
        if (writer.joinable()) {
            writer.join();
        }
        window.endWindow();
    }

    // Writes the telegrams from `first` on, as fast as the port takes them (the write waits
    // as long as the receiving side needs, at most a minute in all).
    bool writeTelegrams(std::size_t first, std::size_t count) {
        std::string stream;
        for (std::size_t n = first; n < first + count && n < sent.size(); ++n) {
            stream += sent[n] + "\r\n";
        }
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        for (std::size_t at = 0; at < stream.size();) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            const auto result = farPort->write(std::string_view(stream).substr(at, 512), 1s);
            if (result.failure != platform::IoFailure::none) {
                return false;
            }
            at += result.written;
        }
        return true;
    }

    // Takes packets out between notifications until done() or the limit.
    void takeUntil(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        gui::waitServicingSends([&] {
            while (!ring.empty()) {
                received.push_back(ring.take());
                taken.store(received.size());
            }
            return done() || std::chrono::steady_clock::now() > deadline;
        });
    }

    static constexpr int telegrams = 5000;
    test::ReceivingWindow window;
    SerialMle& mle = window.bind<SerialMle>(116, "COMMEDIT", &receiver);
    Lines sent;
    Lines received;
    std::atomic<std::size_t> taken{0};
    std::thread writer;
};

TEST_F(EndToEnd, WhileTheRingHasRoomNoTelegramIsLostOrDuplicated) {
    // Bursts that fit the ring: the writer waits for the packets to be taken before the next.
    constexpr std::size_t burst = 900;
    std::atomic<bool> writerFailed{false};
    writer = std::thread([&] {
        for (std::size_t first = 0; first < sent.size(); first += burst) {
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (taken.load() < first && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
            if (!writeTelegrams(first, burst)) {
                writerFailed = true;
                return;
            }
        }
    });
    takeUntil([&] { return received.size() >= sent.size() || writerFailed.load(); });
    EXPECT_FALSE(writerFailed.load());
    EXPECT_TRUE(mle.device().disableEvents());
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(report.messages.empty());
}

TEST_F(EndToEnd, AFloodThatFillsTheRingLosesNoWaitingTelegramAndReportsEachRefusedOne) {
    writer = std::thread([&] { writeTelegrams(0, sent.size()); });
    // Every telegram ends up either in the ring or refused with a message.
    takeUntil([&] { return received.size() + report.messages.size() >= sent.size(); });
    writer.join();
    EXPECT_TRUE(mle.device().disableEvents());

    Lines refused;
    for (const std::string& line : report.logs) {
        const std::string prefix = "FEHLER - Empfangspuffer voll - BUFFER=";
        ASSERT_TRUE(line.starts_with(prefix)) << line;
        const auto text = line.substr(line.find(" | ") + 3);
        refused.push_back(text.substr(0, text.size() - 4)); // without "[CR]"
    }
    EXPECT_EQ(report.messages.size(), refused.size());
    ASSERT_EQ(received.size() + refused.size(), sent.size());
    // Both are in the order sent, and together they are every telegram once.
    std::size_t r = 0;
    std::size_t f = 0;
    for (const std::string& telegram : sent) {
        if (r < received.size() && received[r] == telegram) {
            ++r;
        } else if (f < refused.size() && refused[f] == telegram) {
            ++f;
        } else {
            FAIL() << telegram << " neither received nor refused in order";
        }
    }
}

} // namespace
} // namespace varo::serial

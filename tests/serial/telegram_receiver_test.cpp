#include "serial/klartext.hpp"
#include "serial/telegram_receiver.hpp"
#include "tests/serial/recording_report.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace varo::serial {
namespace {

using test::RecordingReport;

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

platform::LocalTime at(int hour, int minute, int second, int hundredths = 0, int day = 17) {
    return {platform::Date::fromYmd(2010, 1, day), hour, minute, second, hundredths};
}

class TelegramReceiverTest : public ::testing::Test, protected test::RecordingReceiver {
  protected:
    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            receiver.process(std::string_view(&c, 1));
        }
    }

    test::ManualClock clock{at(10, 0, 0)};
    test::ClockScope clockScope{clock};
};

TEST_F(TelegramReceiverTest, PacketsAreCutAtCarriageReturnsWithLineFeedsDropped) {
    struct Case {
        std::string bytes;
        Lines packets;
    };
    const Case cases[] = {
        {"12345\r\n", {"12345"}},
        {"$ALARM\r", {"$ALARM"}},
        {"12\n34\r", {"1234"}},
        {"\r99\r", {"\r99"}}, // a CR in the idle state opens a data record
        {"\n\n7\r", {"7"}},
        {"$\r", {"$"}},
        {"A$B\r", {"A$B"}}, // a later "$" is content
        {"123456789012345\r", {"123456789012345"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {std::string("\0\xff\r", 3), {std::string("\0\xff", 2)}},
    };
    for (const Case& c : cases) {
        clock.advance(1h); // no duplicates across the cases
        feed(c.bytes);
        EXPECT_EQ(taken(), c.packets) << klartext(c.bytes);
        EXPECT_EQ(receiver.nRecvState(), TelegramReceiver::idle);
    }
    EXPECT_TRUE(report.messages.empty());
    EXPECT_TRUE(report.logs.empty());
}

TEST_F(TelegramReceiverTest, ASixteenthCharacterIsAFaultAtOnceAndTheRestIsANewPacket) {
    feed("1234567890ABCDE");
    EXPECT_TRUE(report.messages.empty());
    feed("F");
    EXPECT_EQ(report.messages, Lines{"Fehlerhaftes Datenpaket empfangen - BUFFER=1"});
    EXPECT_EQ(report.logs, Lines{"FEHLER - BUFFER=1 | 1234567890ABCDEF"});
    EXPECT_EQ(receiver.nRecvState(), TelegramReceiver::idle);
    EXPECT_EQ(ring.slot(1), "");
    feed("GH\r");
    EXPECT_EQ(taken(), Lines{"GH"});
}

TEST_F(TelegramReceiverTest, ARepeatWithinTheWindowCountedFromAcceptanceIsDropped) {
    feed("4711\r");
    clock.advance(600ms);
    feed("4711\r"); // dropped: its slot is reused, nBuffer stays
    EXPECT_EQ(ring.nBuffer(), 2);
    EXPECT_EQ(ring.slot(2), "");
    clock.advance(600ms);
    feed("4711\r"); // 1200 ms after the first copy's acceptance: accepted
    EXPECT_EQ(taken(), (Lines{"4711", "4711"}));

    clock.advance(1000ms);
    feed("4711\r"); // exactly at the window's end: still a repeat
    EXPECT_EQ(taken(), Lines{});
    clock.advance(10ms);
    feed("4711\r"); // 1010 ms: new
    EXPECT_EQ(taken(), Lines{"4711"});
}

TEST_F(TelegramReceiverTest, OnlyTheLastAcceptedPacketIsComparedAndCaseCounts) {
    feed("A\rB\rA\ra\r$A\r");
    EXPECT_EQ(taken(), (Lines{"A", "B", "A", "a", "$A"}));
}

TEST_F(TelegramReceiverTest, TheWindowFollowsTheProgramsTimeoutAsItChanges) {
    feed("77\r");
    clock.advance(3s);
    nTimeout = 5000;
    feed("77\r");
    EXPECT_EQ(taken(), Lines{"77"});
}

TEST_F(TelegramReceiverTest, OnlyTheTimeOfDayCounts) {
    clock = test::ManualClock{at(23, 59, 59, 90)};
    feed("112\r");
    clock.advance(200ms); // 00:00:00.10 of the next day: nearly a whole day apart
    feed("112\r");
    EXPECT_EQ(taken(), (Lines{"112", "112"}));

    clock.advance(24h); // the same time of day a day later, nothing accepted between
    feed("112\r");
    EXPECT_EQ(taken(), Lines{});
}

TEST_F(TelegramReceiverTest, AfterAFaultTheNextPacketIsNeverADuplicate) {
    feed("99\r");
    feed("0123456789abcdef"); // the 16th character is a fault
    EXPECT_EQ(taken(), Lines{"99"});
    feed("99\r");
    EXPECT_EQ(taken(), Lines{"99"});
}

TEST_F(TelegramReceiverTest, ExtendedLoggingReportsEachCompletedPacket) {
    lDebug = true;
    clock = test::ManualClock{at(0, 0, 0, 37)};
    feed("12\r");
    clock.advance(250ms);
    feed("12\r");
    feed("$X\r");
    clock.advance(10ms);
    feed("$X\r");
    EXPECT_EQ(report.messages,
              (Lines{"Datensatz empfangen - BUFFER=1 (370)", "Duplikat  empfangen - BUFFER=2 (250)",
                     "Kommando empfangen - BUFFER=2 (250)",
                     "Kommando Duplikat  empfangen - BUFFER=3 (10)"}));
    const Lines packetLogs(report.logs.begin(), report.logs.begin() + 4);
    EXPECT_EQ(packetLogs, (Lines{"Datensatz empfangen - BUFFER=1 | 12[CR] (TI=370)",
                                 "Duplikat  empfangen - BUFFER=2 | 12[CR] (TI=250)",
                                 "Kommando empfangen - BUFFER=2 | $X[CR] (TI=250)",
                                 "Kommando Duplikat  empfangen - BUFFER=3 | $X[CR] (TI=10)"}));
}

TEST_F(TelegramReceiverTest, TraceLinesCoverExactlyTwentyOneRawCharacters) {
    lDebug = true;
    feed("1234567890\r\n");
    feed("ABCDEFGH\r"); // 21 characters so far
    const Lines traces = [&] {
        Lines lines;
        for (const std::string& line : report.logs) {
            if (line.starts_with("TRACEDATA:")) {
                lines.push_back(line);
            }
        }
        return lines;
    }();
    EXPECT_EQ(traces, Lines{"TRACEDATA:1234567890[CR][LF]ABCDEFGH[CR]"});
    feed("xyz");
    EXPECT_EQ(receiver.cTrace(), "xyz"); // a shorter rest waits for more characters

    lDebug = false;
    feed("more");
    EXPECT_EQ(receiver.cTrace(), "xyz"); // neither extended, logged nor emptied
}

TEST_F(TelegramReceiverTest, TheWriteIndexWrapsFromSlot1000ToSlot1) {
    for (int packet = 1; packet <= 1000; ++packet) {
        clock.advance(2s);
        feed(std::to_string(packet) + "\r");
        ASSERT_EQ(ring.take(), std::to_string(packet));
    }
    EXPECT_EQ(ring.nBuffer(), 1);
    EXPECT_EQ(ring.slot(1), "");
    EXPECT_EQ(ring.slot(1000), "1000");
    clock.advance(2s);
    feed("1001\r");
    EXPECT_EQ(taken(), Lines{"1001"});
}

TEST_F(TelegramReceiverTest, AFullRingRefusesTheNewPacketAndKeepsEveryWaitingOne) {
    for (int packet = 1; packet <= 999; ++packet) {
        feed(std::to_string(packet) + "\r");
    }
    ASSERT_EQ(ring.waiting(), 999);
    feed("overflow\r");
    EXPECT_EQ(report.messages, Lines{"Empfangspuffer voll - Datenpaket verworfen - BUFFER=1000"});
    EXPECT_EQ(report.logs, Lines{"FEHLER - Empfangspuffer voll - BUFFER=1000 | overflow[CR]"});
    EXPECT_EQ(ring.waiting(), 999);
    EXPECT_EQ(ring.take(), "1");
    feed("overflow\r"); // room again, and never accepted before: no duplicate
    Lines packets = taken();
    ASSERT_EQ(packets.size(), 999u);
    EXPECT_EQ(packets.front(), "2");
    EXPECT_EQ(packets[997], "999");
    EXPECT_EQ(packets.back(), "overflow");
}

TEST_F(TelegramReceiverTest, AFailedReadIsAnEmptyCharacter) {
    receiver.process("");
    EXPECT_EQ(receiver.nRecvState(), TelegramReceiver::record);
    receiver.process("7");
    receiver.process("");
    receiver.process("\r");
    EXPECT_EQ(taken(), Lines{"7"});
}

TEST_F(TelegramReceiverTest, CharactersOfARunNestedInACompletionAreDropped) {
    lDebug = true;
    report.onMessage = [&] {
        if (receiver.nRecvState() == TelegramReceiver::completing) {
            feed("X\r"); // a notification handled while the message is shown
        }
    };
    feed("5\r");
    EXPECT_EQ(taken(), Lines{"5"});
    EXPECT_EQ(receiver.nRecvState(), TelegramReceiver::idle);
}

TEST_F(TelegramReceiverTest, ANewControlStartsIdleButKeepsTheLastAcceptedPacket) {
    feed("88\r12");
    receiver.resetState();
    feed("88\r");
    EXPECT_EQ(taken(), Lines{"88"});
}

} // namespace
} // namespace varo::serial

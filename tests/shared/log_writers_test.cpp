#include "shared/log_writers.hpp"

#include "platform/files.hpp"
#include "shared/error_handler.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace varo::shared {
namespace {

using namespace std::chrono_literals;

const platform::LocalTime morning{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0};

class LogWriters : public ::testing::Test {
  protected:
    LogWriters() {
        logState() = LogState{};
        logState().cLogDir = world.windowsPath();
    }
    ~LogWriters() override { logState() = LogState{}; }

    test::ScratchWorld world;
    test::ManualClock clock{morning};
    test::ClockScope scope{clock};
};

TEST_F(LogWriters, LogFileLinesAreDateTimeAndTextWithCrLf) {
    logFile("");
    clock.advance(1h + 2s);
    logFile("Scan-OK:[\xC4"
            "1234]");
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "17.01.2010 | 08:05:09 | \r\n"
                                            "17.01.2010 | 09:05:11 | Scan-OK:[\xC4"
                                            "1234]\r\n");
    EXPECT_EQ(logState().logRing.slot(1), "17.01.2010 | 08:05:09 | ");
    EXPECT_EQ(logState().logRing.slot(2), "17.01.2010 | 09:05:11 | Scan-OK:[\xC4"
                                          "1234]");
    EXPECT_EQ(logState().logRing.nLogRing(), 2);
}

TEST_F(LogWriters, LogFile1WritesTheStationLineAndLeavesTheRingAlone) {
    EXPECT_TRUE(logFile1(""));
    EXPECT_TRUE(logFile1("WINPARAMETER Benutze VARO.INI in C:\\VARO\\"));
    EXPECT_EQ(world.readFile("LOG.TXT"),
              "17.01.2010 | 08:05:09 | >?\?\?< | \r\n"
              "17.01.2010 | 08:05:09 | >?\?\?< | WINPARAMETER Benutze VARO.INI in C:\\VARO\\\r\n");
    EXPECT_EQ(logState().logRing.nLogRing(), 0);
    EXPECT_EQ(logState().logRing.slot(1), "");
    EXPECT_FALSE(platform::fileExists(world.windowsPath() + "FMSLOG.TXT"));
}

TEST_F(LogWriters, ExistingLogsAreAppendedToNeverOverwritten) {
    world.writeFile("FMSLOG.TXT", "earlier\r\n");
    world.writeFile("LOG.TXT", "station\r\n");
    EXPECT_TRUE(logFile("a"));
    EXPECT_TRUE(logFile1("b"));
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "earlier\r\n17.01.2010 | 08:05:09 | a\r\n");
    EXPECT_EQ(world.readFile("LOG.TXT"), "station\r\n17.01.2010 | 08:05:09 | >?\?\?< | b\r\n");
}

TEST_F(LogWriters, WithoutALogDirectoryTheCurrentDirectoryServes) {
    world.writeFile("Logs/keep", "");
    logState().cLogDir = "";
    ASSERT_TRUE(platform::setCurrentDirectory(world.windowsPath() + "Logs"));
    logFile("here");
    logFile1("here too");
    EXPECT_EQ(world.readFile("Logs/FMSLOG.TXT"), "17.01.2010 | 08:05:09 | here\r\n");
    EXPECT_EQ(world.readFile("Logs/LOG.TXT"), "17.01.2010 | 08:05:09 | >?\?\?< | here too\r\n");
}

TEST_F(LogWriters, TheRingWrapsAfterFifteenLines) {
    const LogRing& ring = logState().logRing;
    EXPECT_EQ(ring.oldestFirst(), std::vector<std::string>(15, ""));
    for (int n = 1; n <= 15; ++n) {
        logFile("line " + std::to_string(n));
    }
    EXPECT_EQ(ring.nLogRing(), 0);
    EXPECT_EQ(ring.slot(15), "17.01.2010 | 08:05:09 | line 15");
    EXPECT_EQ(ring.oldestFirst().front(), "17.01.2010 | 08:05:09 | line 1");

    logFile("line 16");
    EXPECT_EQ(ring.nLogRing(), 1);
    EXPECT_EQ(ring.slot(1), "17.01.2010 | 08:05:09 | line 16");
    const auto lines = ring.oldestFirst();
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.front(), "17.01.2010 | 08:05:09 | line 2");
    EXPECT_EQ(lines.back(), "17.01.2010 | 08:05:09 | line 16");
    EXPECT_THROW(ring.slot(0), std::out_of_range);
    EXPECT_THROW(ring.slot(16), std::out_of_range);
}

// Each steady reading moves the clock 1 ms on, so the 3-second retry passes in milliseconds.
class LockedLogs : public LogWriters {
  protected:
    test::ManualClock steppingClock{morning, 1ms};
    test::ClockScope steppingScope{steppingClock};
};

TEST_F(LockedLogs, ALockedLogCostsThreeSecondsAndTheLineButTheRingKeepsIt) {
    world.writeFile("FMSLOG.TXT", "kept\r\n");
    platform::File held = platform::File::open(
        world.windowsPath() + "FMSLOG.TXT", platform::Access::readWrite, platform::Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    const auto start = steppingClock.steady();
    EXPECT_TRUE(logFile("dropped"));
    EXPECT_GE(steppingClock.steady() - start, 3s);
    EXPECT_EQ(logState().logRing.slot(1), "17.01.2010 | 08:05:12 | dropped")
        << "date and time are read afresh after the retry";
    held.close();
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "kept\r\n");
}

// Lines lost to a locked log are counted by a line before the next one that gets through.
TEST_F(LockedLogs, TheFirstLineAfterALockTellsHowManyLinesAreMissing) {
    world.writeFile("FMSLOG.TXT", "kept\r\n");
    platform::File held = platform::File::open(
        world.windowsPath() + "FMSLOG.TXT", platform::Access::readWrite, platform::Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    logFile("Scan-FEHLER:[1] lost");
    logFile("Scan-OK:[2] lost");
    held.close();
    logFile("back");
    logFile("on");
    const std::string content = world.readFile("FMSLOG.TXT");
    const auto note =
        content.find(" | >>> FMSLOG.TXT war nicht beschreibbar: 2 Zeile(n) fehlen\r\n");
    const auto back = content.find(" | back\r\n");
    ASSERT_NE(note, std::string::npos) << content;
    EXPECT_LT(note, back);
    EXPECT_EQ(content.find("lost"), std::string::npos);
    EXPECT_EQ(content.find("fehlen", back), std::string::npos) << "counted once";
    EXPECT_NE(content.find(" | on\r\n"), std::string::npos);
}

TEST_F(LockedLogs, ALockedStationLogCostsTheLine) {
    world.writeFile("LOG.TXT", "kept\r\n");
    platform::File held = platform::File::open(world.windowsPath() + "LOG.TXT",
                                               platform::Access::read, platform::Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    const auto start = steppingClock.steady();
    EXPECT_TRUE(logFile1("dropped"));
    EXPECT_GE(steppingClock.steady() - start, 3s);
    held.close();
    EXPECT_EQ(world.readFile("LOG.TXT"), "kept\r\n");
}

// A disk that fills up in the middle of a line. Each log starts a few bytes short of the limit, so
// the next line begins to go in and then fails.
class LogShortWrites : public LogWriters {
  protected:
    void SetUp() override {
        if (!limit.bytes()) {
            GTEST_SKIP() << "no file size limit in force (under Wine: tools/wine-file-size-limit)";
        }
    }
    // Whole lines up to a few bytes below the limit.
    std::string fillUpToTheLimit(const std::string& name) const {
        const std::string lines = std::string(*limit.bytes() - 12, 'x') + "\r\n";
        world.writeFile(name, lines);
        return lines;
    }
    // The log's content is what it was (reported with its end, not its megabyte).
    void expectUnchanged(const std::string& name, const std::string& before) const {
        const std::string after = world.readFile(name);
        EXPECT_EQ(after.size(), before.size())
            << name << " ends in: "
            << ::testing::PrintToString(
                   after.substr(after.size() - std::min<std::size_t>(after.size(), 40)));
        EXPECT_TRUE(after == before) << name;
    }

    test::FileSizeLimit limit;
};

TEST_F(LogShortWrites, EveryLogLeavesOutALineThatMeetsAFullDiskWhole) {
    const std::pair<const char*, std::function<void()>> logs[] = {
        {"FMSLOG.TXT", [] { logFile("Scan-OK:[4711]"); }},
        {"LOG.TXT", [] { logFile1("WINPARAMETER Benutze VARO.INI in C:\\VARO\\"); }},
        {"ERROR.TXT", [] { writeErrorLog("Error BASE/1003  Variable does not exist\r\n"); }},
    };
    for (const auto& [name, write] : logs) {
        const std::string before = fillUpToTheLimit(name);
        write();
        expectUnchanged(name, before);
    }
}

// Lines lost to a full disk are counted as lines lost to a held file are.
TEST_F(LogShortWrites, TheFirstLineWithRoomAgainTellsHowManyLinesAreMissing) {
    const std::string before = fillUpToTheLimit("FMSLOG.TXT");
    EXPECT_TRUE(logFile("Scan-OK:[1]"));
    EXPECT_TRUE(logFile("Scan-OK:[2]"));
    expectUnchanged("FMSLOG.TXT", before);
    EXPECT_EQ(logState().logRing.slot(2), "17.01.2010 | 08:05:09 | Scan-OK:[2]");

    // Room again: with the limit still in force, a short log stands in for a freed disk.
    world.writeFile("FMSLOG.TXT", "kept\r\n");
    logFile("Scan-OK:[3]");
    logFile("Scan-OK:[4]");
    EXPECT_EQ(world.readFile("FMSLOG.TXT"),
              "kept\r\n"
              "17.01.2010 | 08:05:09 | >>> FMSLOG.TXT war nicht beschreibbar: 2 Zeile(n) fehlen\r\n"
              "17.01.2010 | 08:05:09 | Scan-OK:[3]\r\n"
              "17.01.2010 | 08:05:09 | Scan-OK:[4]\r\n");
}

} // namespace
} // namespace varo::shared

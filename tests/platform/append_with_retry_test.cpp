#include "platform/files.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::platform {
namespace {

using namespace std::chrono_literals;

// Every steady reading moves the clock on by 1 ms, so the 3-second retry ends after about 3000
// attempts instead of three real seconds.
class AppendWithRetry : public ::testing::Test {
  protected:
    std::string at(std::string_view name) const { return world.windowsPath() + std::string(name); }
    std::chrono::nanoseconds elapsedSince(std::chrono::nanoseconds start) {
        return clock.steady() - start;
    }

    test::ScratchWorld world;
    test::ManualClock clock{LocalTime{Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}, 1ms};
    test::ClockScope scope{clock};
};

TEST_F(AppendWithRetry, CreatesAMissingFileThenAppendsToIt) {
    EXPECT_TRUE(appendWithRetry(at("NEW.TXT"), "one\r\n"));
    EXPECT_TRUE(appendWithRetry(at("new.txt"), "two\r\n"));
    EXPECT_EQ(world.readFile("NEW.TXT"), "one\r\ntwo\r\n");
}

TEST_F(AppendWithRetry, AppendsToAnExistingFileWithoutOverwriting) {
    world.writeFile("OLD.TXT", "first line\r\n");
    EXPECT_TRUE(appendWithRetry(at("OLD.TXT"), "\xC4nderung\r\n"));
    EXPECT_EQ(world.readFile("OLD.TXT"), "first line\r\n\xC4nderung\r\n");
}

TEST_F(AppendWithRetry, GivesUpAfterThreeSecondsWhileTheFileIsHeld) {
    world.writeFile("LOG.TXT", "kept\r\n");
    File held = File::open(at("LOG.TXT"), Access::readWrite, Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    const auto start = clock.steady();
    EXPECT_FALSE(appendWithRetry(at("LOG.TXT"), "lost\r\n"));
    const auto elapsed = elapsedSince(start);
    EXPECT_GE(elapsed, 3s);
    EXPECT_LT(elapsed, 3s + 10ms);
    held.close();
    EXPECT_EQ(world.readFile("LOG.TXT"), "kept\r\n");
}

// The attempts pause in between: the three seconds are spent waiting, not spinning.
TEST_F(AppendWithRetry, TheThreeSecondsOfRetryAreSpentMostlyPausing) {
    class SleepCountingClock : public test::ManualClock {
      public:
        SleepCountingClock() : ManualClock({Date::fromYmd(2010, 1, 17)}, 1us) {}
        void sleep(std::chrono::milliseconds duration) override {
            slept += duration;
            ManualClock::sleep(duration);
        }
        std::chrono::milliseconds slept{0};
    };
    SleepCountingClock counting;
    test::ClockScope countingScope(counting);
    world.writeFile("LOG.TXT", "kept\r\n");
    File held = File::open(at("LOG.TXT"), Access::readWrite, Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    const auto start = counting.steady();
    EXPECT_FALSE(appendWithRetry(at("LOG.TXT"), "lost\r\n"));
    EXPECT_GE(counting.steady() - start, 3s);
    EXPECT_LT(counting.steady() - start, 3s + 20ms);
    EXPECT_GE(counting.slept, 2900ms);
}

TEST_F(AppendWithRetry, GivesUpAfterThreeSecondsWhenTheDirectoryIsMissing) {
    const auto start = clock.steady();
    EXPECT_FALSE(appendWithRetry(at("Missing\\LOG.TXT"), "lost\r\n"));
    EXPECT_GE(elapsedSince(start), 3s);
    EXPECT_FALSE(fileExists(at("Missing\\LOG.TXT")));
}

TEST_F(AppendWithRetry, SucceedsOnceTheHolderLetsGo) {
    // A clock that frees the file while the writer is retrying.
    class ReleasingClock : public test::ManualClock {
      public:
        ReleasingClock(File& held) : ManualClock({Date::fromYmd(2010, 1, 17)}, 1ms), held_(held) {}
        std::chrono::nanoseconds steady() override {
            const auto reading = ManualClock::steady();
            if (reading >= 1s) {
                held_.close();
            }
            return reading;
        }

      private:
        File& held_;
    };
    world.writeFile("LOG.TXT", "a\r\n");
    File held = File::open(at("LOG.TXT"), Access::read, Share::denyAll);
    ASSERT_TRUE(held.isOpen());
    ReleasingClock releasing(held);
    test::ClockScope releasingScope(releasing);
    EXPECT_TRUE(appendWithRetry(at("LOG.TXT"), "b\r\n"));
    EXPECT_EQ(world.readFile("LOG.TXT"), "a\r\nb\r\n");
}

// A disk that fills up in the middle of the line: what got in is cut off again, so the file holds
// only whole lines, and the line is reported as not written.
TEST_F(AppendWithRetry, AShortWriteIsCutOffAndReportedAsNotWritten) {
    test::FileSizeLimit limit;
    if (!limit.bytes()) {
        GTEST_SKIP() << "no file size limit in force (under Wine: tools/wine-file-size-limit)";
    }
    const std::string before = std::string(*limit.bytes() - 12, 'x') + "\r\n";
    world.writeFile("LOG.TXT", before);
    EXPECT_FALSE(appendWithRetry(at("LOG.TXT"), "Scan-OK:[4711]\r\n"));
    EXPECT_NE(lastFileError(), 0u) << "the write's failure is still told";
    const std::string after = world.readFile("LOG.TXT");
    EXPECT_EQ(after.size(), before.size()) << ::testing::PrintToString(
        after.substr(after.size() - std::min<std::size_t>(after.size(), 40)));
    EXPECT_TRUE(after == before);
}

} // namespace
} // namespace varo::platform

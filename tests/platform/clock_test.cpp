#include "platform/clock.hpp"

#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::platform {
namespace {

LocalTime at(Date date, int hour, int minute, int second, int hundredths) {
    LocalTime time;
    time.date = date;
    time.hour = hour;
    time.minute = minute;
    time.second = second;
    time.hundredths = hundredths;
    return time;
}

TEST(Clock, ReadingsComeFromTheInstalledClock) {
    test::ManualClock manual(at(Date::fromYmd(2010, 1, 17), 8, 5, 9, 57));
    test::ClockScope scope(manual);
    EXPECT_DOUBLE_EQ(secondsOfDay(), 8 * 3600 + 5 * 60 + 9.57);
    EXPECT_EQ(timeText(), "08:05:09");
    EXPECT_EQ(today().text(), "17.01.2010");

    manual.advance(std::chrono::milliseconds(430));
    EXPECT_DOUBLE_EQ(secondsOfDay(), 8 * 3600 + 5 * 60 + 10.0);
    EXPECT_EQ(timeText(), "08:05:10");
}

TEST(Clock, SecondsOfDayStartAgainAtMidnight) {
    test::ManualClock manual(at(Date::fromYmd(2009, 12, 31), 23, 59, 59, 99));
    test::ClockScope scope(manual);
    EXPECT_DOUBLE_EQ(secondsOfDay(), 86399.99);
    manual.sleep(std::chrono::milliseconds(10));
    EXPECT_DOUBLE_EQ(secondsOfDay(), 0.0);
    EXPECT_EQ(timeText(), "00:00:00");
    EXPECT_EQ(today().text(), "01.01.2010");
}

TEST(Clock, TimeTextHasTwoDigitsEach) {
    EXPECT_EQ(timeText(at(Date(), 0, 0, 0, 0)), "00:00:00");
    EXPECT_EQ(timeText(at(Date(), 23, 59, 5, 99)), "23:59:05");
}

TEST(Clock, SystemClockIsBackWhenTheScopeEnds) {
    {
        test::ManualClock manual(at(Date::fromYmd(2010, 1, 17), 8, 5, 9, 0));
        test::ClockScope scope(manual);
        EXPECT_EQ(&clock(), &manual);
    }
    EXPECT_EQ(&clock(), &systemClock());
    const double seconds = secondsOfDay();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 86400.0);
    EXPECT_FALSE(today().empty());
}

} // namespace
} // namespace varo::platform

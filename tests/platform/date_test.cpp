#include "platform/date.hpp"

#include <gtest/gtest.h>

namespace varo::platform {
namespace {

TEST(Date, OnlyExistingDatesAreMade) {
    struct Case {
        int year, month, day;
        bool exists;
    };
    const Case cases[] = {
        {2000, 2, 29, true},  {1900, 2, 29, false}, {2100, 2, 29, false}, {2004, 2, 29, true},
        {2010, 2, 28, true},  {2010, 4, 31, false}, {2010, 12, 31, true}, {2010, 13, 1, false},
        {2010, 0, 1, false},  {2010, 1, 0, false},  {2010, 1, 32, false}, {0, 1, 1, false},
        {9999, 12, 31, true}, {10000, 1, 1, false}, {1, 1, 1, true},
    };
    for (const auto& c : cases) {
        const Date date = Date::fromYmd(c.year, c.month, c.day);
        EXPECT_EQ(!date.empty(), c.exists) << c.day << "." << c.month << "." << c.year;
        if (c.exists) {
            EXPECT_EQ(date.year(), c.year);
            EXPECT_EQ(date.month(), c.month);
            EXPECT_EQ(date.day(), c.day);
        }
    }
}

TEST(Date, EveryDayOfTwoCenturiesFollowsTheOneBefore) {
    Date previous = Date::fromYmd(1899, 12, 31);
    for (int year = 1900; year <= 2100; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= Date::daysInMonth(year, month); ++day) {
                const Date date = Date::fromYmd(year, month, day);
                ASSERT_EQ(date - previous, 1) << day << "." << month << "." << year;
                ASSERT_EQ(previous + 1, date);
                ASSERT_EQ(date.year() * 10000 + date.month() * 100 + date.day(),
                          year * 10000 + month * 100 + day);
                ASSERT_EQ(date.dayOfWeek(), previous.dayOfWeek() % 7 + 1);
                previous = date;
            }
        }
    }
}

TEST(Date, LeapYearsAndMonthLengths) {
    EXPECT_TRUE(Date::isLeapYear(2000));
    EXPECT_FALSE(Date::isLeapYear(1900));
    EXPECT_FALSE(Date::isLeapYear(2100));
    EXPECT_TRUE(Date::isLeapYear(2012));
    EXPECT_EQ(Date::daysInMonth(2000, 2), 29);
    EXPECT_EQ(Date::daysInMonth(2100, 2), 28);
    EXPECT_EQ(Date::daysInMonth(2010, 9), 30);
    EXPECT_EQ(Date::daysInMonth(2010, 13), 0);
}

TEST(Date, DayOfWeekCountsFromSunday) {
    EXPECT_EQ(Date::fromYmd(2010, 1, 17).dayOfWeek(), 1); // Sunday
    EXPECT_EQ(Date::fromYmd(2010, 1, 18).dayOfWeek(), 2); // Monday
    EXPECT_EQ(Date::fromYmd(2000, 1, 1).dayOfWeek(), 7);  // Saturday
    EXPECT_EQ(Date::fromYmd(2000, 2, 29).dayOfWeek(), 3); // Tuesday
    EXPECT_EQ(Date().dayOfWeek(), 0);
}

TEST(Date, TextIsDayMonthFourDigitYear) {
    EXPECT_EQ(Date::fromYmd(2010, 1, 17).text(), "17.01.2010");
    EXPECT_EQ(Date::fromYmd(999, 3, 5).text(), "05.03.0999");
    EXPECT_EQ(Date().text(), "  .  .    ");
}

TEST(Date, ArithmeticAcrossYearEnds) {
    const Date newYearsEve = Date::fromYmd(2009, 12, 31);
    EXPECT_EQ((newYearsEve + 1).text(), "01.01.2010");
    EXPECT_EQ((Date::fromYmd(2010, 1, 1) - 1), newYearsEve);
    EXPECT_EQ((newYearsEve + 365).text(), "31.12.2010");
    EXPECT_EQ((Date::fromYmd(2000, 2, 28) + 1).text(), "29.02.2000");
    EXPECT_EQ((Date::fromYmd(2100, 2, 28) + 1).text(), "01.03.2100");
    EXPECT_EQ(Date::fromYmd(2001, 1, 1) - Date::fromYmd(2000, 1, 1), 366);
    EXPECT_EQ(Date::fromYmd(2010, 1, 1) - Date::fromYmd(2011, 1, 1), -365);
    EXPECT_LT(newYearsEve, newYearsEve + 1);
}

TEST(Date, EmptyDateStaysEmptyAndSortsFirst) {
    const Date empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE((empty + 5).empty());
    EXPECT_TRUE((empty - 5).empty());
    EXPECT_EQ(empty.year(), 0);
    EXPECT_EQ(empty.dayNumber(), 0);
    EXPECT_LT(empty, Date::fromYmd(1, 1, 1));
    EXPECT_TRUE(Date::fromDayNumber(0).empty());
    EXPECT_EQ(Date::fromDayNumber(Date::fromYmd(2010, 1, 17).dayNumber()).text(), "17.01.2010");
}

} // namespace
} // namespace varo::platform

#include "shared/date_arithmetic.hpp"

#include <climits>
#include <gtest/gtest.h>

namespace varo::shared {
namespace {

using platform::Date;

Date ymd(int year, int month, int day) {
    return Date::fromYmd(year, month, day);
}

// One year for each weekday of 1 January, with the day of January of its first Sunday.
struct YearStart {
    int year;
    int firstSunday;
};
constexpr YearStart yearStarts[] = {
    {2006, 1}, // Sunday
    {2007, 7}, // Monday
    {2008, 6}, // Tuesday
    {2014, 5}, // Wednesday
    {2009, 4}, // Thursday
    {2010, 3}, // Friday
    {2011, 2}, // Saturday
};

TEST(Week, AroundTheStartOfYearsBeginningOnEachWeekday) {
    for (const auto& [year, firstSunday] : yearStarts) {
        SCOPED_TRACE(year);
        EXPECT_EQ(week(ymd(year - 1, 12, 31)), 53);
        EXPECT_EQ(week(ymd(year, 1, 1)), 1);
        if (firstSunday == 1) {
            EXPECT_EQ(week(ymd(year, 1, 7)), 1); // the Saturday after a Sunday 1 January
            EXPECT_EQ(week(ymd(year, 1, 8)), 2);
        } else {
            EXPECT_EQ(week(ymd(year, 1, firstSunday - 1)), 1);
            EXPECT_EQ(week(ymd(year, 1, firstSunday)), 2);
            EXPECT_EQ(week(ymd(year, 1, firstSunday + 7)), 3);
        }
    }
}

TEST(Week, LeapYearBeginningOnSaturdayEndsInWeek54) {
    EXPECT_EQ(week(ymd(2000, 12, 30)), 53);
    EXPECT_EQ(week(ymd(2000, 12, 31)), 54);
}

// The definition itself: count the Sundays from 1 January up to the day.
int weekBySundayCount(Date date) {
    Date day = Date::fromYmd(date.year(), 1, 1);
    int count = day.dayOfWeek() == 1 ? 0 : 1;
    for (; day <= date; day = day + 1) {
        count += day.dayOfWeek() == 1 ? 1 : 0;
    }
    return count;
}

TEST(Week, AgreesWithCountingSundaysOnEveryDayOfThreeDecades) {
    for (Date day = ymd(1999, 1, 1); day <= ymd(2030, 12, 31); day = day + 1) {
        ASSERT_EQ(week(day), weekBySundayCount(day)) << day.text();
    }
}

struct MonthStep {
    Date from;
    int months;
    Date expected;
};

TEST(AddMonth, MovesMonthAndYearAndKeepsTheDay) {
    const MonthStep steps[] = {
        {ymd(2009, 11, 15), 2, ymd(2010, 1, 15)},     {ymd(2009, 11, 15), 14, ymd(2011, 1, 15)},
        {ymd(2010, 1, 15), -1, ymd(2009, 12, 15)},    {ymd(2010, 1, 15), -13, ymd(2008, 12, 15)},
        {ymd(2010, 1, 15), 0, ymd(2010, 1, 15)},      {ymd(2009, 12, 15), 12, ymd(2010, 12, 15)},
        {ymd(2010, 3, 15), 9, ymd(2010, 12, 15)},     {ymd(2009, 12, 15), 1, ymd(2010, 1, 15)},
        {ymd(2010, 12, 15), -12, ymd(2009, 12, 15)},  {ymd(2010, 12, 15), -24, ymd(2008, 12, 15)},
        {ymd(2010, 1, 15), -12, ymd(2009, 1, 15)},    {ymd(2010, 5, 15), -5, ymd(2009, 12, 15)},
        {ymd(2010, 5, 15), 7, ymd(2010, 12, 15)},     {ymd(2010, 5, 15), 8, ymd(2011, 1, 15)},
        {ymd(2010, 5, 15), -1205, ymd(1909, 12, 15)},
    };
    for (const auto& [from, months, expected] : steps) {
        EXPECT_EQ(addMonth(from, months), expected) << from.text() << " + " << months;
    }
}

TEST(AddMonth, DayMissingFromTheTargetMonthBecomesItsLastDay) {
    const MonthStep steps[] = {
        {ymd(2010, 1, 31), 1, ymd(2010, 2, 28)},  {ymd(2008, 1, 31), 1, ymd(2008, 2, 29)},
        {ymd(2010, 3, 31), -1, ymd(2010, 2, 28)}, {ymd(2009, 12, 31), 2, ymd(2010, 2, 28)},
        {ymd(2008, 2, 29), 12, ymd(2009, 2, 28)}, {ymd(2008, 2, 29), 48, ymd(2012, 2, 29)},
        {ymd(2010, 5, 31), 1, ymd(2010, 6, 30)},  {ymd(1899, 2, 28), 12, ymd(1900, 2, 28)},
    };
    for (const auto& [from, months, expected] : steps) {
        EXPECT_EQ(addMonth(from, months), expected) << from.text() << " + " << months;
    }
}

TEST(AddMonth, LeavingTheCalendarOrStartingEmptyGivesTheEmptyDate) {
    EXPECT_TRUE(addMonth(ymd(9999, 12, 15), 1).empty());
    EXPECT_TRUE(addMonth(ymd(1, 1, 15), -1).empty());
    EXPECT_TRUE(addMonth(ymd(2010, 1, 15), INT_MAX).empty());
    EXPECT_TRUE(addMonth(ymd(2010, 1, 15), INT_MIN).empty());
    EXPECT_TRUE(addMonth(Date(), 1).empty());
    EXPECT_EQ(addMonth(ymd(9999, 11, 30), 1), ymd(9999, 12, 30));
    EXPECT_EQ(addMonth(ymd(1, 2, 1), -1), ymd(1, 1, 1));
}

TEST(EndOfMonth, FollowsTheGregorianLeapYears) {
    EXPECT_EQ(eom(ymd(2008, 2, 1)), ymd(2008, 2, 29));
    EXPECT_EQ(eom(ymd(2008, 2, 29)), ymd(2008, 2, 29));
    EXPECT_EQ(eom(ymd(2010, 2, 14)), ymd(2010, 2, 28));
    EXPECT_EQ(eom(ymd(2000, 2, 14)), ymd(2000, 2, 29));
    EXPECT_EQ(eom(ymd(1900, 2, 14)), ymd(1900, 2, 28));
    EXPECT_EQ(eom(ymd(2100, 2, 14)), ymd(2100, 2, 28));
    EXPECT_EQ(eom(ymd(2010, 4, 1)), ymd(2010, 4, 30));
    EXPECT_EQ(eom(ymd(2010, 12, 1)), ymd(2010, 12, 31));
}

TEST(BeginningAndEndOfMonthAndYear, KeepTheYear) {
    EXPECT_EQ(bom(ymd(2010, 5, 31)), ymd(2010, 5, 1));
    EXPECT_EQ(bom(ymd(2010, 1, 1)), ymd(2010, 1, 1));
    EXPECT_EQ(eoy(ymd(2010, 1, 1)), ymd(2010, 12, 31));
    EXPECT_EQ(eoy(ymd(2010, 12, 31)), ymd(2010, 12, 31));
}

TEST(DayOfYear, CountsFromFirstJanuary) {
    EXPECT_EQ(doy(ymd(2010, 1, 1)), 1);
    EXPECT_EQ(doy(ymd(2010, 3, 1)), 60);
    EXPECT_EQ(doy(ymd(2008, 3, 1)), 61);
    EXPECT_EQ(doy(ymd(1900, 3, 1)), 60);
    EXPECT_EQ(doy(ymd(2000, 3, 1)), 61);
    EXPECT_EQ(doy(ymd(2100, 3, 1)), 60);
    EXPECT_EQ(doy(ymd(2010, 12, 31)), 365);
    EXPECT_EQ(doy(ymd(2008, 12, 31)), 366);
}

TEST(DateArithmetic, EmptyDateGivesEmptyDateOrZero) {
    EXPECT_EQ(week(Date()), 0);
    EXPECT_EQ(doy(Date()), 0);
    EXPECT_TRUE(eom(Date()).empty());
    EXPECT_TRUE(bom(Date()).empty());
    EXPECT_TRUE(eoy(Date()).empty());
}

} // namespace
} // namespace varo::shared

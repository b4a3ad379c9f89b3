#include "shared/date_arithmetic.hpp"

#include <algorithm>
#include <cstdint>

namespace varo::shared {

using platform::Date;

namespace {
constexpr int sunday = 1;
constexpr int daysPerWeek = 7;
constexpr std::int64_t monthsPerYear = 12;
} // namespace

int week(Date date) {
    if (date.empty()) {
        return 0;
    }
    const Date newYear = Date::fromYmd(date.year(), 1, 1);
    const Date firstSunday = newYear + (daysPerWeek + sunday - newYear.dayOfWeek()) % daysPerWeek;
    const int sundaysSoFar = date < firstSunday ? 0 : (date - firstSunday) / daysPerWeek + 1;
    const int weekBeforeFirstSunday = newYear == firstSunday ? 0 : 1;
    return weekBeforeFirstSunday + sundaysSoFar;
}

Date addMonth(Date date, int months) {
    if (date.empty()) {
        return Date();
    }
    // Count months from January of year 0 so that years and months carry in both directions; 64
    // bits keep any count of months from overflowing. Only the years 1 to 9999 hold dates.
    const std::int64_t target = date.year() * monthsPerYear + (date.month() - 1) + months;
    constexpr std::int64_t firstMonth = 1 * monthsPerYear;
    constexpr std::int64_t endMonth = 10000 * monthsPerYear;
    if (target < firstMonth || target >= endMonth) {
        return Date();
    }
    const int targetYear = static_cast<int>(target / monthsPerYear);
    const int targetMonth = static_cast<int>(target % monthsPerYear) + 1;
    const int day = std::min(date.day(), Date::daysInMonth(targetYear, targetMonth));
    return Date::fromYmd(targetYear, targetMonth, day);
}

Date eom(Date date) {
    if (date.empty()) {
        return Date();
    }
    return Date::fromYmd(date.year(), date.month(), Date::daysInMonth(date.year(), date.month()));
}

Date bom(Date date) {
    return date.empty() ? Date() : Date::fromYmd(date.year(), date.month(), 1);
}

Date eoy(Date date) {
    return date.empty() ? Date() : Date::fromYmd(date.year(), 12, 31);
}

int doy(Date date) {
    if (date.empty()) {
        return 0;
    }
    return date - Date::fromYmd(date.year(), 1, 1) + 1;
}

} // namespace varo::shared

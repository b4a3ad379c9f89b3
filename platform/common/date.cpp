#include "platform/date.hpp"

#include <cstdio>

namespace varo::platform {

namespace {
// Julian day number of a Gregorian date (valid for all years after 4800 BC).
std::int32_t julianDayNumber(int year, int month, int day) {
    const int a = (14 - month) / 12;
    const int y = year + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

struct Ymd {
    int year, month, day;
};

Ymd civilFromDayNumber(std::int32_t jdn) {
    const int a = jdn + 32044;
    const int b = (4 * a + 3) / 146097;
    const int c = a - 146097 * b / 4;
    const int d = (4 * c + 3) / 1461;
    const int e = c - 1461 * d / 4;
    const int m = (5 * e + 2) / 153;
    return {100 * b + d - 4800 + m / 10, m + 3 - 12 * (m / 10), e - (153 * m + 2) / 5 + 1};
}
} // namespace

bool Date::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Date::daysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

Date Date::fromYmd(int year, int month, int day) {
    if (year < 1 || year > 9999 || day < 1 || day > daysInMonth(year, month)) {
        return Date();
    }
    return Date(julianDayNumber(year, month, day));
}

Date Date::fromDayNumber(std::int32_t n) {
    return n <= 0 ? Date() : Date(n);
}

int Date::year() const {
    return empty() ? 0 : civilFromDayNumber(dayNumber_).year;
}
int Date::month() const {
    return empty() ? 0 : civilFromDayNumber(dayNumber_).month;
}
int Date::day() const {
    return empty() ? 0 : civilFromDayNumber(dayNumber_).day;
}

int Date::dayOfWeek() const {
    return empty() ? 0 : (dayNumber_ + 1) % 7 + 1;
}

Date Date::operator+(int days) const {
    return empty() ? Date() : fromDayNumber(dayNumber_ + days);
}

std::string Date::text() const {
    if (empty()) {
        return "  .  .    ";
    }
    char buffer[32]; // room for any int, so the compiler sees no truncation
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day(), month(), year());
    return buffer;
}

} // namespace varo::platform

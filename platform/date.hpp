#pragma once
// The runtime's calendar date: a day number with an empty state, as the suite's tables and
// date functions know it. Pure value code, the same on every platform.
#include <cstdint>
#include <string>

namespace varo::platform {

class Date {
  public:
    Date() = default; // the empty date
    static Date fromYmd(int year, int month, int day); // empty when the date does not exist
    static bool isLeapYear(int year);
    static int daysInMonth(int year, int month);

    bool empty() const { return dayNumber_ == 0; }
    int year() const;
    int month() const;
    int day() const;
    // 1 = Sunday ... 7 = Saturday, the runtime's DOW; 0 for the empty date.
    int dayOfWeek() const;
    // Days since 1 January 4713 BC (Julian day number); 0 for the empty date.
    std::int32_t dayNumber() const { return dayNumber_; }
    static Date fromDayNumber(std::int32_t n);

    Date operator+(int days) const;
    Date operator-(int days) const { return *this + -days; }
    int operator-(Date other) const { return dayNumber_ - other.dayNumber_; }
    auto operator<=>(const Date&) const = default;

    // "17.01.2010": day.month.four-digit year, the program's date form; blanks when empty.
    std::string text() const;

  private:
    explicit Date(std::int32_t n) : dayNumber_(n) {}
    std::int32_t dayNumber_ = 0;
};

} // namespace varo::platform

#pragma once
// Date arithmetic of the common function set: week and day of the year, month steps and the
// first and last days of months and years. Every function answers the empty date with the empty
// date, or with 0 where it returns a number.
#include "platform/date.hpp"

namespace varo::shared {

// The week of the year, from 1. Weeks begin on Sunday and the week holding 1 January is week 1,
// so each Sunday from 1 January on starts the next week.
int week(platform::Date date);

// The date the given number of months later (or earlier, when negative), on the same day of the
// month. When the target month is shorter (31 January + 1 month) the result is its last day. A
// result outside the years 1 to 9999 is the empty date.
platform::Date addMonth(platform::Date date, int months);

platform::Date eom(platform::Date date); // last day of the date's month
platform::Date bom(platform::Date date); // first day of the date's month
platform::Date eoy(platform::Date date); // 31 December of the date's year

// The day of the year: 1 for 1 January, 365 or 366 for 31 December.
int doy(platform::Date date);

} // namespace varo::shared

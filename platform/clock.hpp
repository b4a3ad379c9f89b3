#pragma once
// Clock and calendar. Every reading of time in the programs goes through the current Clock, so
// tests can place the program one second before midnight, or let a three-second retry pass in
// microseconds.
#include "platform/date.hpp"

#include <chrono>
#include <string>

namespace varo::platform {

struct LocalTime {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // Local wall-clock date and time.
    virtual LocalTime now() = 0;
    // A steady reading for measuring elapsed time; never jumps at midnight.
    virtual std::chrono::nanoseconds steady() = 0;
    virtual void sleep(std::chrono::milliseconds duration) = 0;
};

// The clock of the operating system.
Clock& systemClock();

// The clock in use; the system clock unless a test installed another one.
Clock& clock();
void setClock(Clock* clock); // nullptr restores the system clock

// Seconds since midnight with hundredths (the runtime's Seconds()).
double secondsOfDay();
Date today();
// "08:05:09": hours, minutes and seconds of the 24-hour clock.
std::string timeText();
std::string timeText(const LocalTime& time);

} // namespace varo::platform

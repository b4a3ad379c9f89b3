#include "platform/clock.hpp"

#include <atomic>
#include <cstdio>

namespace varo::platform {

namespace {
std::atomic<Clock*> installed{nullptr};
}

Clock& clock() {
    Clock* current = installed.load(std::memory_order_acquire);
    return current ? *current : systemClock();
}

void setClock(Clock* replacement) {
    installed.store(replacement, std::memory_order_release);
}

double secondsOfDay() {
    const LocalTime time = clock().now();
    return time.hour * 3600.0 + time.minute * 60.0 + time.second + time.hundredths / 100.0;
}

Date today() {
    return clock().now().date;
}

std::string timeText(const LocalTime& time) {
    char buffer[32]; // room for any int, so the compiler sees no truncation
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.hour, time.minute, time.second);
    return buffer;
}

std::string timeText() {
    return timeText(clock().now());
}

} // namespace varo::platform

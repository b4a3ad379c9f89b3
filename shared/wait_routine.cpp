#include "shared/wait_routine.hpp"

#include "platform/clock.hpp"
#include "platform/gui/dispatch.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace varo::shared {

namespace {

constexpr long long hundredthsPerDay = 24LL * 60 * 60 * 100;

// The seconds-of-day clock counts hundredths; counting them whole keeps the rounding of a
// sum of fractions from leaving a wait a hair short of its end, which it would spin through.
long long hundredthsOfDay() {
    return std::llround(platform::secondsOfDay() * 100);
}

} // namespace

void warte(double seconds) {
    const long long start = hundredthsOfDay();
    const long long end = start + static_cast<long long>(std::ceil(seconds * 100 - 1e-6));
    while (end > hundredthsOfDay()) {
        platform::gui::processPendingEvents();
        if (hundredthsOfDay() < start) {
            return; // midnight has passed
        }
        platform::gui::processPendingEvents();
        // Sleeps until an event comes or the wait is over, at midnight at the latest, where it
        // ends early; the next pass sees which.
        const long long now = hundredthsOfDay();
        const long long left = now < start ? 0 : std::min(end, hundredthsPerDay) - now;
        if (left > 0) {
            platform::gui::waitForEvent(std::chrono::milliseconds(left * 10));
        }
    }
}

} // namespace varo::shared

#include "shared/wait_routine.hpp"

#include "platform/clock.hpp"
#include "platform/gui/dispatch.hpp"

namespace varo::shared {

void warte(double seconds) {
    const double start = platform::secondsOfDay();
    while (start + seconds > platform::secondsOfDay()) {
        platform::gui::processPendingEvents();
        if (platform::secondsOfDay() < start) {
            return; // midnight has passed
        }
        platform::gui::processPendingEvents();
        platform::clock().sleep(std::chrono::milliseconds(1));
    }
}

} // namespace varo::shared

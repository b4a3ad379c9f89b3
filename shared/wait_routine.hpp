#pragma once
// WARTE: waits while the program keeps processing window events.

namespace varo::shared {

// Waits the given seconds (fractions allowed) on the seconds-of-day clock. Each pass processes
// the pending window events twice and then sleeps until the next event comes or the wait is
// over, so handlers run during the wait (the handler that called it included) and nothing is
// polled. A wait that crosses midnight ends at once there; zero or negative seconds return
// without processing anything.
void warte(double seconds);

} // namespace varo::shared

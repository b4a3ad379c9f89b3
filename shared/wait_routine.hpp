#pragma once
// WARTE: waits while the program keeps processing window events.

namespace varo::shared {

// Waits the given seconds (fractions allowed) on the seconds-of-day clock, processing pending
// window events twice and sleeping 1 ms in each pass. Handlers run during the wait, the
// handler that called it included. A wait that crosses midnight ends at once there; zero or
// negative seconds return without processing anything.
void warte(double seconds);

} // namespace varo::shared

#pragma once
// Waits, handling the sends of other threads to this thread's windows, until a condition holds
// or the time limit passes; the condition's last value.
#include "platform/gui/dispatch.hpp"

#include <chrono>
#include <functional>

namespace varo::test {

inline bool pumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    platform::gui::waitServicingSends(
        [&] { return done() || std::chrono::steady_clock::now() > deadline; });
    return done();
}

} // namespace varo::test

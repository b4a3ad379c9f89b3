#include "platform/diagnostics.hpp"

#include <atomic>

namespace varo::platform {

namespace {
std::atomic<Signals*> installed{nullptr};
}

Signals& signals() {
    Signals* current = installed.load(std::memory_order_acquire);
    return current ? *current : systemSignals();
}

void setSignals(Signals* replacement) {
    installed.store(replacement, std::memory_order_release);
}

} // namespace varo::platform

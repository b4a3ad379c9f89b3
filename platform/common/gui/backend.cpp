#include "platform/gui/backend.hpp"

#include <atomic>

namespace varo::platform::gui {

namespace {
std::atomic<Backend*> installed{nullptr};
}

Backend& backend() {
    Backend* current = installed.load(std::memory_order_acquire);
    return current != nullptr ? *current : defaultBackend();
}

void setBackend(Backend* replacement) {
    installed.store(replacement, std::memory_order_release);
}

} // namespace varo::platform::gui

#include "platform/gui/backend.hpp"

#include <stdexcept>

namespace varo::platform::gui {

// The Win32 backend is not built yet: a Windows program cannot show windows. Tests install the
// headless backend themselves.
Backend& defaultBackend() {
    throw std::runtime_error("window system: this build has no Win32 backend yet");
}

} // namespace varo::platform::gui

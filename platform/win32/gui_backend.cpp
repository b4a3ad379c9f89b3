#include "platform/win32/gui/win32_gui.hpp"

namespace varo::platform::gui {

// A Windows program's windows are real Win32 windows. Tests install the headless backend
// themselves.
Backend& defaultBackend() {
    static win32::Win32Backend native;
    return native;
}

} // namespace varo::platform::gui

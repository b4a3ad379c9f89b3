#include "platform/gui/headless.hpp"

namespace varo::platform::gui {

// On Linux the programs run on the headless backend; the console is their operator.
Backend& defaultBackend() {
    static headless::ConsoleOperator console;
    static headless::HeadlessBackend headless(console);
    return headless;
}

} // namespace varo::platform::gui

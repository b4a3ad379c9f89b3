#include "shared/dialog_functions.hpp"

#include "platform/gui/boxes.hpp"
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/shell_window.hpp"
#include "shared/program_windows.hpp"
#include "shared/runtime_error.hpp"

namespace varo::shared {

namespace {

// A dialog's status messages go to the status bar of the shell window it belongs to.
void statusMessage(gui::Window& window, const gui::HyperLabel& label) {
    for (gui::Window* w = &window; w != nullptr; w = w->owner()) {
        if (auto* shell = dynamic_cast<gui::ShellWindow*>(w)) {
            shell->statusMessage(label, 0);
            return;
        }
    }
}

} // namespace

bool validateControls(gui::Window& window,
                      std::span<const std::reference_wrapper<gui::Control>> controls) {
    for (gui::Control& control : controls) {
        if (control.performValidations()) {
            continue;
        }
        gui::messageBeep(1);
        statusMessage(window, control.status());
        control.setFocus();
        return false;
    }
    return true;
}

gui::Point menuPos(const gui::Widget& widget) {
    const gui::ShellWindow* haupt = programWindows().oHaupt;
    if (haupt == nullptr) {
        throw RuntimeError(makeError(gencode::wrongClass, "MENUPOS ohne Hauptfenster"));
    }
    const gui::Point shell = haupt->origin();
    const gui::Point own = widget.origin();
    return {shell.x + own.x + 100,
            gui::screenSize().height - (shell.y + own.y + widget.size().height)};
}

} // namespace varo::shared

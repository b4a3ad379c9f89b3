#pragma once
// Helpers for the programs' dialogs: validating a row of controls, and where a context menu
// opens below a control of the shell window.
#include "platform/gui/controls.hpp"
#include "platform/gui/geometry.hpp"

#include <functional>
#include <span>

namespace varo::shared {

namespace gui = platform::gui;

// Runs the validation of each control in turn. At the first that fails: a message beep, the
// control's status label in the status bar of the window (of the shell window that owns it,
// for a dialog), the focus to that control, and false; the controls behind it are not
// validated. True when all pass, also for none.
bool validateControls(gui::Window& window,
                      std::span<const std::reference_wrapper<gui::Control>> controls);

// The point at which a pop-up menu opens for a widget of the shell window HAUPT: 100 pixels
// right of the widget's left edge, at its top, as a distance from the top of the screen.
gui::Point menuPos(const gui::Widget& widget);

} // namespace varo::shared

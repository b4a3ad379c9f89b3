#include "shared/program_windows.hpp"

namespace varo::shared {

ProgramWindows& programWindows() {
    static ProgramWindows values;
    return values;
}

void enableStatusDisplays(gui::ShellWindow& shell) {
    shell.enableStatusBar(true);
    gui::StatusBar& bar = *shell.statusBar();
    bar.addDisplay(gui::StatusBar::Display::keyboardState);
    bar.addDisplay(gui::StatusBar::Display::time);
    bar.addDisplay(gui::StatusBar::Display::memory);
    bar.refreshMemoryDisplay();
}

} // namespace varo::shared

#pragma once
// The program-wide values of the windows: the shell window, the message window and the two
// message switches. Start-up and the shell window set them; all readers run on the GUI thread.
#include "platform/gui/shell_window.hpp"

#include <string>

namespace varo::shared {

namespace gui = platform::gui;
class MsgWin;

struct ProgramWindows {
    gui::ShellWindow* oHaupt = nullptr; // the shell window HAUPT, once start-up has built it
    MsgWin* oMsgWin = nullptr;          // the message window, unless there is none
    bool lMsgPopUp = false;             // show and raise the message window with every message
    bool lNoMsgPopUp = false;           // no message window and no information boxes
    // The settings-store subkey of the converter's settings and window geometry.
    std::string settingsSubkey = "VaroSerial";
};
ProgramWindows& programWindows();

// The status bar of a shell window with the keyboard-state, clock and free-memory displays, in
// this order, the memory display refreshed once.
void enableStatusDisplays(gui::ShellWindow& shell);

} // namespace varo::shared

#pragma once
// The update check and the update dialog: the master copies of the workstation's program files
// lie in the data directory; when the master WVARO.EXE, or else the master bBrw20.dll, is newer
// than the copy in the current directory, the dialog offers to copy them.
#include "platform/gui/controls.hpp"
#include "platform/gui/dialog_window.hpp"

#include <string>
#include <string_view>

namespace varo::starter {

namespace gui = platform::gui;

// UPDATE: modal, without owner, without system menu; only its two buttons end it.
class Update : public gui::DialogWindow {
  public:
    Update();
    std::string className() const override { return "UPDATE"; }

    // Esc, or a close request from outside, does what "Abbruch" does, and only while "Abbruch"
    // is shown: a forced update ends by installing alone.
    bool queryClose() override;

    // "Neue Varo-Version installieren": copies WVARO.EXE, VAROVER.INF and the newer libraries
    // from the data directory, tells each success, and ends the dialog. Once begun it runs to
    // its end: a request of the system to end the program (endRequested) ends the box that
    // waits and each box after it at once, but no copy; then it ends the start (LoopEnded).
    void pushButton1();
    // "Abbruch": ends the dialog; nothing is copied.
    void pushButton2();

    gui::FixedText* odcFixedText1;
    gui::FixedText* odcAlt; // the installed version
    gui::FixedText* odcNeu; // the new version, in red
    gui::PushButton* occPushButton1;
    gui::PushButton* occPushButton2;
};

// The update check of the start-up: compares, and offers the dialog when a master copy is newer.
// For a forced update (VaroUpdate/Force=YES in VARO.INI) "Abbruch" is hidden and the shell
// window disabled. It returns in every case, after the dialog has ended.
void updateCheck();

} // namespace varo::starter

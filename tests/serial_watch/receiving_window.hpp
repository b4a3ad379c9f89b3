#pragma once
// A stand-in for the converter window: a modeless dialog that holds the receiving edit control
// (control 116) and says whether the converter is in operation.
#include "platform/gui/dialog_window.hpp"
#include "platform/gui/resources.hpp"
#include "serial/serial_mle.hpp"

namespace varo::test {

inline const platform::gui::ResourceModule& receivingModule() {
    namespace gui = platform::gui;
    static const gui::ResourceModule module = [] {
        gui::ResourceModule m;
        gui::DialogTemplate dialog{"Empfang",
                                   33,
                                   23,
                                   322,
                                   179,
                                   "Serial Converter (Betrieb)",
                                   "MS Shell Dlg",
                                   8,
                                   gui::style::popup | gui::style::caption,
                                   {}};
        dialog.controls = {{116, gui::ControlKind::multiLineEdit, "", 4, 74, 314, 80}};
        m.dialogs.push_back(dialog);
        return m;
    }();
    return module;
}

class ReceivingWindow : public platform::gui::DialogWindow, public serial::ReceivingOwner {
  public:
    ReceivingWindow() : platform::gui::DialogWindow(nullptr, "Empfang", false) {}
    bool inBetrieb() const override { return inOperation; }
    bool inOperation = true;
};

} // namespace varo::test

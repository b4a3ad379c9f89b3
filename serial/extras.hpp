#pragma once
// EXTRAS: the dialog of the three message and autostart switches in the settings store. They
// take effect at the next start of the converter.
#include "shared/dialog_extensions.hpp"

namespace varo::serial {

namespace gui = platform::gui;

class Extras : public shared::DialogWindow {
  public:
    explicit Extras(gui::Window* owner);
    std::string className() const override { return "EXTRAS"; }

    // Ticks the boxes of the switches that are stored as anything but 0.
    void postInit();
    // Stores each switch as 1 (ticked) or 0, reports it and ends the dialog.
    void ok();
    // Ends the dialog; nothing is stored.
    void abbruch();

    gui::CheckBox* msgPopUp;
    gui::CheckBox* noMsgPopUp;
    gui::CheckBox* noSerialAutostart;
    gui::PushButton* okButton;
    gui::PushButton* abbruchButton;
};

} // namespace varo::serial

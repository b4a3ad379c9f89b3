#pragma once
// The About dialog: the product line, the program version, the free memory and resources.
// _AboutDialog is the dialog as its resource builds it; AboutDialog fills in what is current.
#include "shared/dialog_extensions.hpp"

namespace varo::serial {

namespace gui = platform::gui;

class _AboutDialog : public shared::DialogWindow {
  public:
    explicit _AboutDialog(gui::Window* owner);
    std::string className() const override { return "_ABOUTDIALOG"; }

    void postInit() {}

    gui::FixedIcon* theFixedIcon1;
    gui::FixedText* theFixedText1; // the product line, in a 10-point font
    gui::FixedText* theFixedText2; // the version
    gui::FixedText* theFixedText3; // the maker's notice
    gui::FixedText* theFixedText5;
    gui::FixedText* freeMemoryText;
    gui::FixedText* theFixedText4;
    gui::FixedText* freeResourcesText;
    gui::PushButton* okButton;
};

class AboutDialog : public _AboutDialog {
  public:
    explicit AboutDialog(gui::Window* owner = nullptr);
    std::string className() const override { return "ABOUTDIALOG"; }

    // Ends the dialog.
    void okButtonClicked() { endDialog(); }
};

} // namespace varo::serial

#include "resources/starter_dialogs.hpp"

namespace varo::resources {

using namespace platform::gui;

DialogTemplate updateDialog() {
    // No system menu: only the buttons end it.
    DialogTemplate dialog{"UPDATE",
                          187,
                          85,
                          261,
                          89,
                          "Varo - Update",
                          "MS Shell Dlg",
                          8,
                          style::popup | style::caption | style::dsModalFrame | style::dsSetFont};
    const std::uint32_t button = style::visible | style::tabStop;
    dialog.controls = {
        {update::fixedText1, ControlKind::leftText,
         "Es wurde eine neue Version von Varo gefunden. M\xF6"
         "chten Sie diese neue Version auf Ihrem Arbeitsplatz installieren ?",
         2, 2, 254, 25},
        {update::alt, ControlKind::leftText, "", 2, 32, 251, 13},
        {update::neu, ControlKind::leftText, "", 2, 49, 251, 13},
        {update::pushButton1, ControlKind::pushButton, "Neue Varo-Version installieren", 2, 73, 126,
         13, button},
        {update::pushButton2, ControlKind::pushButton, "Abbruch", 208, 74, 44, 14, button},
    };
    return dialog;
}

DialogTemplate openingDialog() {
    // Neither caption nor frame nor system menu.
    DialogTemplate dialog{
        "_OPENINGDIALOG", 76, 56, 524, 216, "", "MS Shell Dlg", 8, style::popup | style::dsSetFont};
    dialog.controls = {
        {opening::fixedBitmap1, ControlKind::bitmap, "", 5, 4, 328, 206},
        {opening::okButton, ControlKind::defaultPushButton, "OK", 440, 196, 53, 15,
         style::visible | style::tabStop},
    };
    return dialog;
}

} // namespace varo::resources

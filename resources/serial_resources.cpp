#include "resources/serial_resources.hpp"

#include "resources/message_window.hpp"
#include "resources/pictures.hpp"

namespace varo::resources {

namespace {

using namespace platform::gui;

// "Extras": the three message and autostart switches.
DialogTemplate extras() {
    DialogTemplate dialog{"EXTRAS",
                          171,
                          54,
                          212,
                          130,
                          "Extras",
                          "MS Shell Dlg",
                          8,
                          style::popup | style::caption | style::sysMenu | style::dsModalFrame |
                              style::dsSetFont | style::ds3dLook};
    const std::uint32_t input = style::visible | style::tabStop;
    dialog.controls = {
        {100, ControlKind::autoCheckBox, "Nachrichtenfenster bei Meldung einblenden", 5, 4, 192, 13,
         input},
        {101, ControlKind::autoCheckBox, "Nachrichtenfenster nicht anzeigen", 5, 19, 192, 13,
         input},
        {102, ControlKind::autoCheckBox,
         "Vorhandene Meldungen bei Autostart unterdr\xfc"
         "cken",
         5, 46, 192, 12, input},
        {103, ControlKind::pushButton,
         "\xdc"
         "bernehmen",
         5, 113, 55, 13, input},
        {104, ControlKind::pushButton, "Abbruch", 153, 113, 55, 13, input},
    };
    return dialog;
}

// "_AboutDialog": product line, version, free memory and resources.
DialogTemplate aboutDialog() {
    DialogTemplate dialog{"_ABOUTDIALOG",
                          96,
                          52,
                          276,
                          131,
                          "Varo - Feuerwehrverwaltung",
                          "MS Sans Serif",
                          8,
                          style::popup | style::caption | style::sysMenu | style::dsModalFrame |
                              style::dsSetFont};
    dialog.controls = {
        {100, ControlKind::icon, "VAROICON", 13, 18, 26, 24},
        {101, ControlKind::centredText, "Varo - Koru f\xfcr Window\xb4s", 87, 5, 101, 19},
        {102, ControlKind::centredText, "Version 1.0a-0498", 63, 29, 149, 12},
        {103, ControlKind::centredText, "Alle Rechte beim Hersteller", 38, 51, 200, 12},
        {104, ControlKind::leftText, "Hauptspeicher :", 80, 72, 61, 12},
        {105, ControlKind::leftText, "", 153, 72, 72, 12},
        {106, ControlKind::leftText, "Systemresourcen:", 80, 86, 66, 12},
        {107, ControlKind::leftText, "", 153, 84, 72, 12},
        {108, ControlKind::defaultPushButton, "O&K", 113, 110, 53, 13,
         style::visible | style::tabStop},
    };
    return dialog;
}

} // namespace

const ResourceModule& serialResources() {
    static const ResourceModule module = [] {
        ResourceModule resources;
        resources.dialogs = {serialMessageWindow(), extras(), aboutDialog()};
        // VAROICON comes first: the program file shows the first icon group.
        resources.images = {varoIcon(), varoIconSm(), passwordIcon(), lockedBitmap(),
                            toolbarBitmap()};
        return resources;
    }();
    return module;
}

} // namespace varo::resources

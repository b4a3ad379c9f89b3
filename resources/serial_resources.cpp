#include "resources/serial_resources.hpp"

#include "resources/message_window.hpp"
#include "resources/pictures.hpp"
#include "resources/serial_menus.hpp"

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

// "CommWindow": the converter window, a child of the shell window. The three mode labels share
// one place and start hidden; the window shows at most one of them.
DialogTemplate commWindow() {
    DialogTemplate dialog{"COMMWINDOW",
                          33,
                          23,
                          322,
                          179,
                          "",
                          "MS Shell Dlg",
                          8,
                          style::child | style::border | style::dsSetFont};
    const std::uint32_t input = style::visible | style::tabStop;
    const std::uint32_t hidden = 0;
    dialog.controls = {
        {100, ControlKind::rightText, "Port", 3, 14, 53, 13},
        {101, ControlKind::dropDownList, "", 61, 11, 69, 134, input | style::vscroll},
        {102, ControlKind::rightText, "Baudrate", 3, 38, 53, 12},
        {103, ControlKind::dropDownList, "", 62, 35, 69, 49, input},
        {104, ControlKind::rightText, "Parit\xe4t", 3, 53, 53, 12},
        {105, ControlKind::dropDownList, "", 62, 50, 70, 47, input},
        {106, ControlKind::rightText, "Duplikate erkennen ( Zeit in ms )", 137, 14, 109, 13},
        {107, ControlKind::singleLineEdit, "", 251, 13, 42, 12, input | style::esAutoHScroll,
         style::exClientEdge},
        {108, ControlKind::autoRadioButton, "7", 146, 39, 24, 11, input | style::group},
        {109, ControlKind::autoRadioButton, "8", 146, 51, 24, 11, input},
        {110, ControlKind::groupBox, "Serial Converter - Protokoll Parameter", 4, 1, 312, 68,
         style::visible | style::group},
        {111, ControlKind::autoRadioButton, "1", 197, 40, 23, 11, input | style::group},
        {112, ControlKind::autoRadioButton, "2", 197, 51, 23, 11, input},
        {113, ControlKind::groupBox, "Datenbits", 136, 30, 44, 34, style::visible | style::group},
        {114, ControlKind::centredText, "Normalbetrieb", 231, 43, 80, 13, hidden},
        {115, ControlKind::centredText, "Setup", 231, 43, 80, 13, hidden},
        {116, ControlKind::multiLineEdit, "", 4, 74, 314, 80,
         input | style::vscroll | style::esMultiline | style::esWantReturn},
        {117, ControlKind::groupBox, "Stopbits", 186, 30, 43, 34},
        {118, ControlKind::pushButton, "Sende Scancode", 4, 157, 67, 19, input},
        {119, ControlKind::pushButton, "Sende Kommando", 78, 157, 66, 19, input},
        {120, ControlKind::pushButton, "Einstellungen Speichern", 156, 157, 83, 19, input},
        {121, ControlKind::centredText, "Simulation", 231, 43, 80, 13, hidden},
        {122, ControlKind::pushButton, "Schliessen", 242, 157, 76, 19, input},
    };
    return dialog;
}

} // namespace

const ResourceModule& serialResources() {
    static const ResourceModule module = [] {
        ResourceModule resources;
        resources.dialogs = {serialMessageWindow(), extras(), aboutDialog(), commWindow()};
        resources.menus = serialMenus();
        resources.accelerators = serialAccelerators();
        // VAROICON comes first: the program file shows the first icon group.
        resources.images = {varoIcon(), varoIconSm(), passwordIcon(), lockedBitmap(),
                            toolbarBitmap()};
        return resources;
    }();
    return module;
}

} // namespace varo::resources

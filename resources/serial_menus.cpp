#include "resources/serial_menus.hpp"

namespace varo::resources {

namespace {

using namespace platform::gui;

MenuItemTemplate separator() {
    return {0, "", true};
}

// The main menu: one popup whose items stand apart by separators.
MenuTemplate hauptMenu() {
    MenuItemTemplate converter{command::converterPopup, "Varo-Serial Converter"};
    converter.popup = {
        {command::einstellungen, "Einstellungen"},
        separator(),
        {command::betrieb, "Betrieb"},
        separator(),
        {command::debugging, "Debugging ein/ausschalten"},
        separator(),
        {command::extras, "Extras"},
        separator(),
        {command::beenden, "&Beenden\tALT+F4"},
    };
    return {"HAUPTMENU", {converter}};
}

// Printing, clipboard, date and help; the program holds it, no window of it loads it.
MenuTemplate bearbeitenMenu() {
    MenuItemTemplate edit{0, "&Bearbeiten"};
    edit.popup = {
        {25836, "&Drucken..."},
        {25837, "Drucker&einrichtung..."},
        separator(),
        {25838, "&R\xFC"
                "ckg\xE4ngig\tStrg+Z"},
        {25839, "&Ausschneiden\tStrg+X"},
        {25840, "&Kopieren\tStrg+C"},
        {25841, "&Einf\xFCgen\tStrg+V"},
        {25842, "&L\xF6schen\tEntf"},
        separator(),
        {25843, "&Datum einf\xFCgen"},
        separator(),
        {25844, "&Hilfe\tF1"},
        {25845, "Hilfe&index"},
        {25846, "&Info..."},
    };
    return {"BEARBEITENMENU", {edit}};
}

} // namespace

std::vector<MenuTemplate> serialMenus() {
    return {hauptMenu(), bearbeitenMenu()};
}

std::vector<AcceleratorTemplate> serialAccelerators() {
    constexpr unsigned del = 0x2E;
    constexpr unsigned f1 = 0x70;
    return {
        {"HAUPTMENU", {{key::f4, modifier::alt, command::beenden}}},
        {"BEARBEITENMENU",
         {{'Z', modifier::control, 25838},
          {'X', modifier::control, 25839},
          {'C', modifier::control, 25840},
          {'V', modifier::control, 25841},
          {del, 0, 25842},
          {f1, 0, 25844}}},
    };
}

} // namespace varo::resources

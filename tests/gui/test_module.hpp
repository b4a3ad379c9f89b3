/*
 * Builds the single resource module that the GUI tests load: three dialog templates, one menu, an
 * accelerator table and one image. The module is a function-local static filled by an immediately
 * invoked lambda. It is therefore built on the first call only, and every caller gets a reference
 * to that same object. Names tie the parts together: the icon control's text names the image
 * resource, and the accelerator table carries the menu's name. Its command 201 is the menu's last
 * item.
 */
#pragma once
// A resource module with one of everything the toolkit builds.
#include "platform/gui/resources.hpp"

namespace varo::platform::gui {

inline const ResourceModule& testModule() {
    using K = ControlKind;
    static const ResourceModule module = [] {
        ResourceModule m;
        // The control list is left empty here and filled in by the assignment below, so that the
        // controls can be written as their own block.
        DialogTemplate form{"Form",
                            10,
                            20,
                            200,
                            100,
                            "Formular",
                            "MS Sans Serif",
                            8,
                            style::popup | style::caption | style::sysMenu | style::dsSetFont,
                            {}};
        // Ids 104 and 106 carry the group style, so 104 with 105 and 106 with 107 form two
        // separate radio groups. The text of 110 is the name of the image resource that the icon
        // shows.
        form.controls = {
            {100, K::leftText, "Zeile", 2, 2, 100, 12},
            {101, K::singleLineEdit, "", 2, 20, 60, 12, style::visible | style::tabStop},
            {102, K::singleLineEdit, "", 70, 20, 60, 12, style::visible | style::tabStop},
            {103, K::autoCheckBox, "Haken", 2, 40, 80, 12},
            {104, K::autoRadioButton, "7", 2, 56, 20, 10, style::visible | style::group},
            {105, K::autoRadioButton, "8", 30, 56, 20, 10},
            {106, K::autoRadioButton, "1", 60, 56, 20, 10, style::visible | style::group},
            {107, K::autoRadioButton, "2", 90, 56, 20, 10},
            {108, K::pushButton, "OK", 2, 80, 50, 14, style::visible | style::group},
            {109, K::dropDownList, "", 60, 80, 60, 50},
            {110, K::icon, "TESTICON", 150, 2, 20, 20},
            {111, K::multiLineEdit, "", 150, 30, 40, 40},
        };
        m.dialogs.push_back(form);
        // This template is used as a child data window inside a shell's canvas, which is why it
        // has the child and border styles and no caption.
        m.dialogs.push_back(DialogTemplate{"Child",
                                           5,
                                           5,
                                           100,
                                           50,
                                           "Kind",
                                           "MS Sans Serif",
                                           8,
                                           style::child | style::border,
                                           {{100, K::pushButton, "Los", 2, 2, 40, 14}}});
        // A dialog that only its buttons can end: no system menu.
        m.dialogs.push_back(DialogTemplate{"Choice",
                                           10,
                                           10,
                                           120,
                                           60,
                                           "Auswahl",
                                           "MS Sans Serif",
                                           8,
                                           style::popup | style::caption | style::dsModalFrame,
                                           {{100, K::leftText, "Neue Version?", 2, 2, 100, 12},
                                            {101, K::pushButton, "Installieren", 2, 40, 50, 14},
                                            {102, K::pushButton, "Abbruch", 60, 40, 50, 14}}});
        // The tab in an item's text separates the shortcut label shown beside the entry. The
        // command itself comes from the accelerator table below, not from this text.
        m.menus.push_back(MenuTemplate{
            "TestMenu",
            {{0, "Datei", false, {{200, "&Neu"}, {0, "", true}, {201, "&Beenden\tALT+F4"}}}}});
        // Alt+F4 is mapped to 201, the id of the menu's end item. Tests use this to see an
        // accelerator take precedence over the system's own Alt+F4 close.
        m.accelerators.push_back(AcceleratorTemplate{"TestMenu", {{key::f4, modifier::alt, 201}}});
        m.images.push_back(
            ImageResource{"TESTICON", ImageKind::icon, 2, 1, 4, {0x000000, 0xFFFFFF}});
        return m;
    }();
    return module;
}

} // namespace varo::platform::gui

#pragma once
// Dialogs for the tests of the dialog and data window extensions.
#include "platform/gui/resources.hpp"

namespace varo::shared {

inline const platform::gui::ResourceModule& windowTestModule() {
    using namespace platform::gui;
    static const ResourceModule module = [] {
        ResourceModule m;
        const std::uint32_t input = style::visible | style::tabStop;
        m.dialogs.push_back(
            DialogTemplate{"TESTDIALOG",
                           10,
                           10,
                           120,
                           60,
                           "Dialog",
                           "MS Shell Dlg",
                           8,
                           style::popup | style::caption | style::sysMenu,
                           {{100, ControlKind::singleLineEdit, "", 2, 2, 60, 12, input},
                            {101, ControlKind::browser, "", 2, 20, 60, 30}}});
        m.dialogs.push_back(
            DialogTemplate{"TESTDATAWIN",
                           5,
                           5,
                           200,
                           100,
                           "Daten",
                           "MS Shell Dlg",
                           8,
                           style::child | style::border,
                           {{100, ControlKind::singleLineEdit, "", 2, 2, 60, 12, input},
                            {101, ControlKind::singleLineEdit, "", 2, 20, 60, 12, input},
                            {102, ControlKind::singleLineEdit, "", 2, 40, 60, 12, input}}});
        return m;
    }();
    return module;
}

} // namespace varo::shared

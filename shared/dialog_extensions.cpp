#include "shared/dialog_extensions.hpp"

#include "shared/program_windows.hpp"
#include "shared/window_geometry.hpp"

#include <typeinfo>

namespace varo::shared {

gui::SingleLineEdit* exactSingleLineEdit(gui::Control* control) {
    if (control == nullptr || typeid(*control) != typeid(gui::SingleLineEdit)) {
        return nullptr;
    }
    return static_cast<gui::SingleLineEdit*>(control);
}

void DialogWindow::menuCommand(const gui::MenuCommandEvent* event,
                               std::optional<gui::Point> point) {
    if (gui::ShellWindow* shell = programWindows().oHaupt) {
        shell->menuCommand(event, point);
    }
}

bool DialogWindow::setWinPos(gui::Point defaultOrigin) {
    return shared::setWinPos(*this, defaultOrigin);
}

bool DialogWindow::saveWinPos(gui::Point origin) {
    return shared::saveWinPos(className(), origin);
}

bool DialogWindow::setWinSize(int width, int height, gui::Point defaultOrigin) {
    return restoreGeometry(*this, width, height, defaultOrigin, className(), 0, gui::screenSize());
}

void DataDialog::editFocusChange(const gui::FocusChangeEvent& event) {
    if (event.gotFocus) {
        if (gui::SingleLineEdit* edit = exactSingleLineEdit(event.control)) {
            edit->setSelection(0, 0);
        }
    }
    gui::DataDialog::editFocusChange(event);
}

bool DataDialog::setWinSize(int width, int height, gui::Point defaultOrigin) {
    return restoreGeometry(*this, width, height, defaultOrigin, className(), 1,
                           shellCanvasLimits());
}

void DataBrowser::bRefresh() {
    enableGrid(false);
    enableGrid(true);
    enableHorizontalScroll(true);
    enableVerticalScroll(true);
}

void DataWindow::mouseButtonDownAlt(const gui::MouseEvent& event) {
    if (event.rightButton && event.controlKey) {
        resetWindow(*this);
    }
}

} // namespace varo::shared

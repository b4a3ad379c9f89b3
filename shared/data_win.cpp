#include "shared/data_win.hpp"

#include "shared/program_windows.hpp"
#include "shared/window_geometry.hpp"

#include <algorithm>

namespace varo::shared {

namespace {

// One flag for all data windows: the text change that the reformatting makes raises another
// change event, which must end at once.
bool inEditChange = false;

bool holdsValue(const gui::Value& value) {
    return !std::holds_alternative<std::monostate>(value);
}

void reformat(gui::SingleLineEdit& edit) {
    if (edit.picture().empty()) {
        return;
    }
    const std::string current = edit.currentText();
    const std::string formatted = gui::transformPicture(current, edit.picture());
    if (formatted != current) {
        edit.setCurrentText(formatted);
    }
}

} // namespace

DataWin::DataWin(gui::Window& owner, std::string_view resourceName)
    : DataWindow(owner, resourceName) {
    enableDialogKeys(true);
}

DataWin& DataWin::addChildWindow(std::shared_ptr<DataWin> window) {
    aChildWindows_.push_back(std::move(window));
    return *this;
}

DataWin& DataWin::deleteChildWindow(const DataWin* window) {
    const auto found = std::find_if(aChildWindows_.begin(), aChildWindows_.end(),
                                    [window](const auto& child) { return child.get() == window; });
    if (found != aChildWindows_.end()) {
        aChildWindows_.erase(found);
    }
    return *this;
}

bool DataWin::closeChildren(const DataWin* window) {
    for (const auto& child : aChildWindows_) {
        if (child.get() == window) {
            child->winAktiv = false;
            child->endWindow();
            return true;
        }
    }
    return false;
}

bool DataWin::closeAllChildren() {
    const auto children = aChildWindows_; // ending a child may change the list itself
    for (const auto& child : children) {
        child->winAktiv = false;
        child->endWindow();
    }
    for (const auto& child : children) {
        deleteChildWindow(child.get());
    }
    return aChildWindows_.empty();
}

void DataWin::close() {
    saveWinOrigin(myName);
    winAktiv = false;
    DataWindow::close();
}

void DataWin::menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point> point) {
    if (owner() != nullptr) {
        owner()->menuCommand(event, point);
    }
}

void DataWin::editChange(gui::Control& control) {
    DataWindow::editChange(control);
    if (inEditChange) {
        return;
    }
    inEditChange = true;
    struct Release {
        ~Release() { inEditChange = false; }
    } release;
    gui::SingleLineEdit* edit = exactSingleLineEdit(&control);
    if (edit == nullptr || edit->picture().empty()) {
        return;
    }
    const auto [start, end] = edit->selection();
    reformat(*edit);
    edit->setSelection(start, end);
}

void DataWin::editFocusChange(const gui::FocusChangeEvent& event) {
    gui::SingleLineEdit* edit = exactSingleLineEdit(event.control);
    if (event.gotFocus) {
        if (edit != nullptr) {
            const gui::Value value = edit->value();
            const auto* number = std::get_if<long long>(&value);
            if (number == nullptr || *number > 0) {
                edit->setSelection(0, 0);
            }
            if (holdsValue(value)) {
                currentControl = edit;
                currentValue = value;
                reformat(*edit);
            }
        }
    } else {
        if (edit != nullptr && holdsValue(edit->value())) {
            reformat(*edit);
            if (!edit->performValidations()) {
                edit->setFocus();
            }
        }
        currentControl = nullptr;
    }
    DataWindow::editFocusChange(event);
}

void DataWin::mouseButtonDown(const gui::MouseEvent& event) {
    DataWindow::mouseButtonDown(event);
    if (!event.rightButton) {
        return;
    }
    if (event.controlKey) {
        resetWindow(*this);
        return;
    }
    gui::ShellWindow* shell = programWindows().oHaupt;
    if (shell == nullptr) {
        return;
    }
    const gui::Point offset =
        owner() != nullptr && owner() != shell ? owner()->origin() : gui::Point{};
    const gui::Point shellOrigin = shell->origin();
    const gui::Point own = origin();
    const gui::Point screenPoint{shellOrigin.x + own.x + event.position.x + offset.x,
                                 gui::screenSize().height -
                                     (shellOrigin.y + own.y + event.position.y + offset.y)};
    menuCommand(nullptr, screenPoint);
}

bool DataWin::saveWinOrigin(const std::string& namePart) {
    return shared::saveWinOrigin(*this, className() + namePart);
}

bool DataWin::setWinSize(int width, int height, gui::Point defaultOrigin,
                         const std::string& namePart) {
    return restoreGeometry(*this, width, height, defaultOrigin, className() + namePart, 1,
                           shellCanvasLimits());
}

bool DataWin::saveWinSize(int width, int height, gui::Point origin, const std::string& namePart) {
    return shared::saveWinSize(width, height, origin, className() + namePart);
}

} // namespace varo::shared

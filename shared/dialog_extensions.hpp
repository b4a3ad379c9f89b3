#pragma once
// The layer between the toolkit's dialog, data dialog, browser and data window classes and the
// program's own classes: what the shared library adds to them. Every dialog window of the
// program derives from DialogWindow here, so all of them hand their menu commands to the shell
// window.
#include "platform/gui/controls.hpp"
#include "platform/gui/dialog_window.hpp"

#include <optional>
#include <string_view>

namespace varo::shared {

namespace gui = platform::gui;

class DialogWindow : public gui::DialogWindow {
  public:
    using gui::DialogWindow::DialogWindow;

    // Hands every menu command, with both arguments unchanged, to the shell window; the
    // dialog's own handling of menu commands does not run.
    void menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point> point) final;
    // Places the dialog from class name + "-X"/"-Y" (see setWinPos in window_geometry.hpp).
    bool setWinPos(gui::Point defaultOrigin);
    // Stores the dialog's position; true when Y was stored.
    bool saveWinPos(gui::Point origin);
    // The geometry restore rule with the class name as prefix, the default size itself and the
    // screen as limits.
    bool setWinSize(int width, int height, gui::Point defaultOrigin);
};

class DataDialog : public gui::DataDialog {
  public:
    using gui::DataDialog::DataDialog;

    // A single-line edit that gets the focus gets the caret at its start, nothing selected.
    void editFocusChange(const gui::FocusChangeEvent& event) override;
    // The geometry restore rule with the class name as prefix, the default size grown by one
    // and the shell window's canvas as limits.
    bool setWinSize(int width, int height, gui::Point defaultOrigin);
};

class DataBrowser : public gui::DataBrowser {
  public:
    using gui::DataBrowser::DataBrowser;

    // Grid off and on again, both scroll bars on.
    void bRefresh();
};

class DataWindow : public gui::DataWindow {
  public:
    using gui::DataWindow::DataWindow;

    // Ctrl + right click applies the window reset rule; the base's handler does not run.
    void mouseButtonDownAlt(const gui::MouseEvent& event);
};

// A single-line edit of the toolkit's own class (its subclasses do not count).
gui::SingleLineEdit* exactSingleLineEdit(gui::Control* control);

} // namespace varo::shared

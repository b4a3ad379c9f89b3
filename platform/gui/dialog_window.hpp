#pragma once
// Dialog windows and data windows built from the program's dialog resources.
#include "platform/gui/controls.hpp"
#include "platform/gui/window.hpp"

#include <string_view>

namespace varo::platform::gui {

// A top-level dialog. A modal dialog's show() runs the event loop until the dialog ends, with
// its owner disabled meanwhile; a modeless one's returns at once.
class DialogWindow : public Window {
  public:
    DialogWindow(Window* owner, std::string_view resourceName, bool modal);
    ~DialogWindow() override;
    std::string className() const override { return "DIALOGWINDOW"; }

    bool isModal() const { return modal_; }
    // Ends the dialog without a close request; a modal show() returns this result.
    void endDialog(int result = 0);
    int result() const { return result_; }

  protected:
    void doShow(ShowState state) override;
    void ended() override;

  private:
    bool modal_;
    bool running_ = false;
    int result_ = 0;
};

// A dialog whose single-line edits work on data (the focus behaviour is the program's).
class DataDialog : public DialogWindow {
  public:
    using DialogWindow::DialogWindow;
    std::string className() const override { return "DATADIALOG"; }
};

// A child window inside its owner's canvas, built from a dialog resource.
class DataWindow : public Window {
  public:
    DataWindow(Window& owner, std::string_view resourceName);
    std::string className() const override { return "DATAWINDOW"; }

  protected:
    bool isChild() const override { return true; }
    int referenceHeight() const override;
};

// The screen size in pixels (the system metrics SM_CXSCREEN and SM_CYSCREEN).
Dimension screenSize();

} // namespace varo::platform::gui

#pragma once
// DATAWIN: the base class of data-entry windows. It keeps a list of child windows, reformats
// single-line edits with their picture while the user types and when the focus moves, checks an
// edit when it is left, turns a right click into a context command for its owner, resets the
// window on Ctrl + right click, and keeps its geometry in the settings store under value names
// formed from its class name.
#include "shared/dialog_extensions.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varo::shared {

class DataWin : public DataWindow {
  public:
    DataWin(gui::Window& owner, std::string_view resourceName);
    std::string className() const override { return "DATAWIN"; }

    bool winAktiv = true;                   // from construction to close
    gui::Control* currentControl = nullptr; // the single-line edit with the focus
    gui::Value currentValue;                // its value when it got the focus
    std::string myName;                     // name part of the stored origin's value names

    DataWin& addChildWindow(std::shared_ptr<DataWin> window);
    // Removes the first entry that is this very window.
    DataWin& deleteChildWindow(const DataWin* window);
    // Ends one listed child (which stays listed); false when it is not listed.
    bool closeChildren(const DataWin* window);
    // Ends every child and takes it off the list; true when the list is empty then.
    bool closeAllChildren();
    const std::vector<std::shared_ptr<DataWin>>& childWindows() const { return aChildWindows_; }

    void close() override;
    // Hands the command, both arguments unchanged, to the owner.
    void menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point> point) override;
    void editChange(gui::Control& edit) override;
    void editFocusChange(const gui::FocusChangeEvent& event) override;
    void mouseButtonDown(const gui::MouseEvent& event) override;

    bool saveWinOrigin(const std::string& namePart = "");
    bool setWinSize(int width, int height, gui::Point defaultOrigin,
                    const std::string& namePart = "");
    bool saveWinSize(int width, int height, gui::Point origin, const std::string& namePart = "");

  private:
    std::vector<std::shared_ptr<DataWin>> aChildWindows_;
};

} // namespace varo::shared

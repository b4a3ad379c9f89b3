#pragma once
// A shell window for the tests of the common library: it records the menu commands that reach
// it, with the point of a context command.
#include "platform/gui/shell_window.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace varo::shared {

class CommandShell : public platform::gui::ShellWindow {
  public:
    void menuCommand(const platform::gui::MenuCommandEvent* event,
                     std::optional<platform::gui::Point> point) override {
        commands.emplace_back(event ? event->itemId : 0, point);
    }
    std::vector<std::pair<int, std::optional<platform::gui::Point>>> commands;
};

} // namespace varo::shared

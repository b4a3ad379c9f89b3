#pragma once
// HAUPT, the starter's shell window: caption, program icon, status bar and a one-item menu. It
// places itself in the middle of the screen, shows itself minimised and stores nothing; it is
// the owner and background of the update dialog and the splash window.
#include "platform/gui/menu.hpp"
#include "platform/gui/shell_window.hpp"

#include <optional>
#include <string_view>

namespace varo::starter {

namespace gui = platform::gui;

// The menu command of "&Beenden".
inline constexpr int beendenCommand = 12796;
inline constexpr std::string_view hauptCaption = " Varo - F E U E R W E H R V E R W A L T U N G";
inline constexpr gui::Dimension hauptSize{600, 400};

class HauptMenu : public gui::Menu {
  public:
    HauptMenu();
};

class Haupt : public gui::ShellWindow {
  public:
    explicit Haupt(gui::Window* owner = nullptr);
    std::string className() const override { return "HAUPT"; }

    // "&Beenden" ends the window.
    void menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point> point) override;
    void beenden();
};

// The window's size and origin on a screen: 600 x 400, each bounded by the screen less 60, in
// the middle of the screen (quotients cut to whole numbers).
struct HauptPlacement {
    gui::Dimension size;
    gui::Point origin;
};
HauptPlacement hauptPlacement(gui::Dimension screen);

} // namespace varo::starter

#pragma once
// MSG_WIN, the message window: the last five messages with their time, the newest at the bottom
// in bold and colour. The user can minimise it but not close it; the shell window ends it.
#include "shared/dialog_extensions.hpp"

#include <array>

namespace varo::shared {

class MsgWin : public DialogWindow {
  public:
    explicit MsgWin(gui::Window* owner);
    std::string className() const override { return "MSG_WIN"; }

    // The five lines, oldest first.
    std::array<gui::FixedText*, 5> odcz{};
    bool winAktiv = false; // built and active; from postInit on
    bool setWin = false;   // storing the position is allowed; from postInit on

    void postInit();
    // A move handler that stores the position (nothing routes the toolkit's move event here).
    void xMove(const gui::MoveEvent& event);
    bool queryClose() override { return false; }
};

} // namespace varo::shared

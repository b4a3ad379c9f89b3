#include "resources/message_window.hpp"

namespace varo::resources {

namespace {

using namespace platform::gui;

DialogTemplate messageWindow(int x, int y, std::uint32_t styles) {
    DialogTemplate dialog{"MSG_WIN",       x, y,     308, 75, "Varo - Nachrichtenfenster",
                          "MS Sans Serif", 8, styles};
    const int tops[] = {2, 17, 32, 46, 61};
    for (int line = 0; line < 5; ++line) {
        dialog.controls.push_back({100 + line, ControlKind::leftText, "", 2, tops[line], 304, 12});
    }
    return dialog;
}

constexpr std::uint32_t common =
    style::popup | style::caption | style::dsCenter | style::dsSetFont | style::ds3dLook;

} // namespace

DialogTemplate serialMessageWindow() {
    return messageWindow(1, 12, common | style::sysMenu | style::minimizeBox);
}

DialogTemplate starterMessageWindow() {
    return messageWindow(78, 97, common);
}

} // namespace varo::resources

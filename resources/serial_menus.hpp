#pragma once
// The converter's menus and accelerator tables.
#include "platform/gui/resources.hpp"

#include <vector>

namespace varo::resources {

// Command ids of the main menu HAUPTMENU.
namespace command {
inline constexpr int toTop = 2;
inline constexpr int converterPopup = 22147;
inline constexpr int einstellungen = 22148;
inline constexpr int betrieb = 22150;
inline constexpr int debugging = 22152;
inline constexpr int extras = 22154;
inline constexpr int beenden = 22156;
} // namespace command

std::vector<platform::gui::MenuTemplate> serialMenus();
std::vector<platform::gui::AcceleratorTemplate> serialAccelerators();

} // namespace varo::resources

#include "starter/haupt.hpp"

#include "platform/gui/dialog_window.hpp"
#include "shared/program_windows.hpp"
#include "shared/resource_classes.hpp"

#include <algorithm>
#include <memory>

namespace varo::starter {

HauptMenu::HauptMenu() : Menu("HAUPTMENU") {
    registerItem(beendenCommand, {"_BEENDEN", "&Beenden", "", ""});
}

HauptPlacement hauptPlacement(gui::Dimension screen) {
    const int width = std::min(hauptSize.width, screen.width - 60);
    const int height = std::min(hauptSize.height, screen.height - 60);
    return {{width, height}, {(screen.width - width) / 2, (screen.height - height) / 2}};
}

Haupt::Haupt(gui::Window* owner) : ShellWindow(owner) {
    setIcon(shared::VaroIconSm());
    setIconSm(shared::VaroIconSm());
    setCaption(hauptCaption);
    const HauptPlacement placement = hauptPlacement(gui::screenSize());
    setSize(placement.size);
    setOrigin(placement.origin);
    shared::enableStatusDisplays(*this);
    show(gui::ShowState::minimized);
    setMenu(std::make_shared<HauptMenu>());
}

void Haupt::menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point>) {
    if (event != nullptr && event->itemId == beendenCommand) {
        beenden();
    }
}

void Haupt::beenden() {
    endWindow(true);
}

} // namespace varo::starter

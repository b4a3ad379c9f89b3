#include "resources/starter_resources.hpp"

#include "resources/message_window.hpp"
#include "resources/pictures.hpp"
#include "resources/starter_dialogs.hpp"

namespace varo::resources {

namespace {

// The shell window's menu bar: the one item "&Beenden", without a popup.
platform::gui::MenuTemplate hauptMenu() {
    return {"HAUPTMENU", {{12796, "&Beenden"}}};
}

} // namespace

const platform::gui::ResourceModule& starterResources() {
    static const platform::gui::ResourceModule module = [] {
        platform::gui::ResourceModule resources;
        resources.dialogs = {starterMessageWindow(), updateDialog(), openingDialog()};
        resources.menus = {hauptMenu()};
        resources.images = {varoIcon(), varoIconSm(), lockedBitmap(), toolbarBitmap(),
                            varoBitmap()};
        return resources;
    }();
    return module;
}

} // namespace varo::resources

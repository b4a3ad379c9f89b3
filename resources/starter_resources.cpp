#include "resources/starter_resources.hpp"

#include "resources/message_window.hpp"
#include "resources/pictures.hpp"

namespace varo::resources {

const platform::gui::ResourceModule& starterResources() {
    static const platform::gui::ResourceModule module = [] {
        platform::gui::ResourceModule resources;
        resources.dialogs = {starterMessageWindow()};
        resources.images = {varoIcon(), varoIconSm(), lockedBitmap(), toolbarBitmap()};
        return resources;
    }();
    return module;
}

} // namespace varo::resources

#include "serial/haupt_geometry.hpp"

namespace varo::serial {

platform::gui::Point hauptOrigin(StoredGeometry stored, platform::gui::Dimension screen) {
    const int screenWidth = screen.width;
    const int screenHeight = screen.height;
    if (stored.height < 50) {
        stored.height = 350;
    }
    if (stored.width < 50) {
        stored.width = 550;
    }
    if (stored.width > screenWidth - 60) {
        stored.width = screenWidth - 60;
    }
    if (stored.height > screenHeight - 60) {
        stored.height = screenHeight - 60;
    }
    int x = stored.x;
    int y = stored.y;
    if (!(x > 0 && x <= 900 && y > 0 && y <= 900)) {
        y = (screenHeight - hauptSize.height) / 2;
        x = (screenWidth - hauptSize.width) / 2;
        if (x < 20) {
            x = 50;
        }
        if (y < 20) {
            y = 50;
        }
    }
    // The quotients are cut to whole numbers.
    if (x + stored.width > screenWidth) {
        x = static_cast<int>((screenWidth - stored.width) / 2.1);
    }
    if (y + stored.height > screenHeight) {
        y = static_cast<int>((screenHeight - stored.height) / 2.1);
    }
    return {x, y};
}

} // namespace varo::serial

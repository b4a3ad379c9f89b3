#include "shared/window_geometry.hpp"

#include "platform/gui/dialog_window.hpp"
#include "platform/settings.hpp"
#include "shared/program_windows.hpp"
#include "shared/settings_store.hpp"

namespace varo::shared {

namespace {

const std::string& subkey() {
    return programWindows().settingsSubkey;
}

// A stored geometry value; one outside 0 to 2000 counts as 0.
int storedValue(const std::string& name) {
    const std::uint32_t value = platform::queryRTRegInt(subkey(), name);
    return value > 2000 ? 0 : static_cast<int>(value);
}

void store(const std::string& name, int value) {
    mySetRTRegInt(subkey(), name, value);
}

constexpr int positionOffset = 5000;

} // namespace

GeometryMemory& geometryMemory() {
    static GeometryMemory memory;
    return memory;
}

bool restoreGeometry(gui::Window& window, int width, int height, gui::Point defaultOrigin,
                     const std::string& prefix, int grow, gui::Dimension limits) {
    int w = storedValue(prefix + "-W");
    int h = storedValue(prefix + "-H");
    int x = storedValue(prefix + "-X");
    int y = storedValue(prefix + "-Y");
    if (w <= 20 || h <= 20) {
        store(prefix + "-H", height + grow);
        store(prefix + "-W", width + grow);
        store(prefix + "-X", defaultOrigin.x);
        store(prefix + "-Y", defaultOrigin.y);
        window.setOrigin(defaultOrigin);
        window.setSize({width + grow, height + grow});
        return true;
    }
    if (x + w > limits.width) {
        if (limits.width - w > 5) {
            x = limits.width - w - 5;
        } else {
            x = 5;
            w = limits.width - 10;
        }
    }
    if (y + h > limits.height) {
        if (limits.height - h > 5) {
            y = limits.height - h - 5;
        } else {
            y = 5;
            h = limits.height - 10;
        }
    }
    window.setOrigin({x, y});
    window.setSize({w, h});
    return true;
}

gui::Dimension shellCanvasLimits() {
    const gui::ShellWindow* shell = programWindows().oHaupt;
    const gui::Dimension canvas = shell != nullptr ? shell->canvasArea() : gui::screenSize();
    return {canvas.width, canvas.height - 15};
}

bool saveWinOrigin(const gui::Window& window, const std::string& prefix) {
    if (window.isIconic() || window.isZoomed()) {
        return false;
    }
    const gui::Point origin = window.origin();
    if (origin.x < 0 || origin.y < 0) {
        return false;
    }
    store(prefix + "-X", origin.x);
    store(prefix + "-Y", origin.y);
    return true;
}

bool saveWinSize(int width, int height, gui::Point origin, const std::string& prefix) {
    if (width < 20 || height < 20) {
        return false;
    }
    GeometryMemory& memory = geometryMemory();
    const auto storeChanged = [&prefix](const char* suffix, int value, int& remembered) {
        if (value != remembered) {
            store(prefix + suffix, value);
            remembered = value;
        }
    };
    storeChanged("-H", height, memory.savedHeight);
    storeChanged("-W", width, memory.savedWidth);
    storeChanged("-X", origin.x, memory.savedX);
    storeChanged("-Y", origin.y, memory.savedY);
    return true;
}

bool saveWinPos(const std::string& className, gui::Point origin) {
    GeometryMemory& memory = geometryMemory();
    if (origin.x != memory.savedPositionX) {
        store(className + "-X", origin.x + positionOffset);
        memory.savedPositionX = origin.x;
    }
    if (origin.y != memory.savedPositionY) {
        store(className + "-Y", origin.y + positionOffset);
        memory.savedPositionY = origin.y;
        return true;
    }
    return false;
}

bool setWinPos(gui::Window& window, gui::Point defaultOrigin) {
    const std::string prefix = window.className();
    const auto stored = [&prefix](const char* suffix) {
        return static_cast<long long>(platform::queryRTRegInt(subkey(), prefix + suffix)) -
               positionOffset;
    };
    const long long x = stored("-X");
    const long long y = stored("-Y");
    const auto usable = [](long long coordinate) { return coordinate >= 10 && coordinate <= 1200; };
    if (!usable(x) || !usable(y)) {
        store(prefix + "-X", defaultOrigin.x + positionOffset);
        store(prefix + "-Y", defaultOrigin.y + positionOffset);
        window.setOrigin(defaultOrigin);
        return true;
    }
    window.setOrigin({static_cast<int>(x), static_cast<int>(y)});
    return true;
}

void resetWindow(gui::Window& window) {
    gui::ShellWindow* shell = programWindows().oHaupt;
    if (shell == nullptr) {
        return;
    }
    gui::Window* target = nullptr;
    if (window.owner() == shell) {
        target = &window;
    } else if (&window != shell && window.owner() != nullptr && window.owner()->owner() == shell) {
        target = window.owner();
    }
    if (target == nullptr) {
        return;
    }
    const gui::Dimension shellSize = shell->size();
    target->setOrigin({0, 0});
    target->setSize({shellSize.width - 50, shellSize.height - 100});
}

} // namespace varo::shared

#pragma once
// The events that the toolkit hands to a window's handlers.
#include "platform/gui/geometry.hpp"

#include <cstdint>

namespace varo::platform::gui {

class Control;

// A window message by number, as a worker thread or the system sends it (0x44 with wParam 1:
// the serial receive notification).
struct Message {
    unsigned number = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;
};

struct MenuCommandEvent {
    int itemId = 0;
};

struct MoveEvent {
    Point origin; // the new origin
};

struct ResizeEvent {
    Dimension size; // the new size of the window
};

struct MouseEvent {
    Point position; // within the window's canvas, in the toolkit's coordinates
    bool rightButton = false;
    bool controlKey = false; // the Ctrl key is down
};

struct FocusChangeEvent {
    Control* control = nullptr;
    bool gotFocus = false;
};

struct TrayIconEvent {
    int iconId = 0;
    bool rightButton = false;
    bool doubleClick = false;
};

} // namespace varo::platform::gui

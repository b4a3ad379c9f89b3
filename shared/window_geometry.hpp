#pragma once
// Where windows and dialogs keep their geometry in the settings store (the program's settings
// subkey, "VaroSerial"; value names formed from the class name), and the rules that restore,
// store and reset it.
#include "platform/gui/window.hpp"

#include <string>
#include <string_view>

namespace varo::shared {

namespace gui = platform::gui;

// What the storing operations remember: one set for all windows, 0 at program start.
struct GeometryMemory {
    int savedPositionX = 0; // dialog positions (saveWinPos)
    int savedPositionY = 0;
    int savedWidth = 0; // data window sizes (saveWinSize)
    int savedHeight = 0;
    int savedX = 0;
    int savedY = 0;
};
GeometryMemory& geometryMemory();

// The geometry restore rule. Reads prefix + "-W", "-H", "-X", "-Y" (values outside 0 to 2000
// count as 0). Without a usable size (width or height 20 or less) it stores and uses the
// default size grown by `grow` and the default origin; otherwise it moves the stored geometry
// inside the limits with a margin of 5, falling back to position 5 and the limit less 10.
bool restoreGeometry(gui::Window& window, int width, int height, gui::Point defaultOrigin,
                     const std::string& prefix, int grow, gui::Dimension limits);
// The limits of data windows and data dialogs: the shell window's canvas less 15 in height
// (the screen when there is no shell window yet).
gui::Dimension shellCanvasLimits();

// Stores the window's origin under prefix + "-X" and "-Y" when it is neither minimised nor
// maximised and lies at X >= 0 and Y >= 0.
bool saveWinOrigin(const gui::Window& window, const std::string& prefix);
// Stores each of height, width, X and Y that differs from the last one stored; nothing for a
// width or height below 20.
bool saveWinSize(int width, int height, gui::Point origin, const std::string& prefix);

// A dialog's position: each coordinate is stored + 5000 under class name + "-X" and "-Y".
// saveWinPos stores a coordinate only when it differs from the last one stored and answers
// whether Y was stored. setWinPos takes a stored pair whose coordinates (less 5000) both lie in
// 10 to 1200; otherwise it stores the default origin in the same form and uses it.
bool saveWinPos(const std::string& className, gui::Point origin);
bool setWinPos(gui::Window& window, gui::Point defaultOrigin);

// The window reset rule: the shell window's child (this window, or else its owner when that is
// the shell's child) goes to (0, 0) with the shell window's size less 50 and 100.
void resetWindow(gui::Window& window);

} // namespace varo::shared

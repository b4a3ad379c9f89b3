#pragma once
// Points, sizes and rectangles of the window system.
//
// The toolkit's coordinates, which the programs use: a window's origin is its lower-left corner,
// X to the right and Y upward, within its owner's canvas (child windows and controls) or on the
// screen (top-level windows), in pixels. Backends work in the native orientation (Rect: left
// and top, Y downward); the toolkit converts between the two.
namespace varo::platform::gui {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Dimension {
    int width = 0;
    int height = 0;
    bool operator==(const Dimension&) const = default;
};

// A rectangle in the native orientation: left and top edge, Y downward.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

} // namespace varo::platform::gui

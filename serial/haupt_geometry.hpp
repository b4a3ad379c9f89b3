#pragma once
// Where the shell window places itself: its size is always 580 x 440; the stored height and
// width only decide, after bounding, whether a stored or centred origin must move so that a
// window of the stored size would fit the screen.
#include "platform/gui/geometry.hpp"

namespace varo::serial {

inline constexpr platform::gui::Dimension hauptSize{580, 440};

struct StoredGeometry {
    int height = 0;
    int width = 0;
    int x = 0;
    int y = 0;
};

platform::gui::Point hauptOrigin(StoredGeometry stored, platform::gui::Dimension screen);

} // namespace varo::serial

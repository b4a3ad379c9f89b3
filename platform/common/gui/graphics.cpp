#include "platform/gui/graphics.hpp"

#include <array>

namespace varo::platform::gui {

Colour predefinedColour(int number) {
    static constexpr std::array<Colour, 9> colours{{
        {0, 0, 0},       // black
        {0, 0, 128},     // blue
        {0, 128, 0},     // green
        {0, 128, 128},   // cyan
        {128, 0, 0},     // red
        {128, 0, 128},   // magenta
        {128, 128, 0},   // brown
        {255, 255, 255}, // white
        {128, 128, 128}, // grey
    }};
    if (number < 0 || number >= static_cast<int>(colours.size())) {
        return colours[0];
    }
    return colours[static_cast<std::size_t>(number)];
}

Image::Image(std::string_view resourceName, ImageKind kind)
    : resource_(&resourceModule().image(resourceName, kind)) {}

} // namespace varo::platform::gui

// Any bytes given as a bitmap file either give nothing or a picture whose pixels fill exactly
// its width and height, with each pixel a 24-bit colour.
#include "platform/gui/bitmap_file.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto image = varo::platform::gui::parseBitmapFile(bytes);
    if (!image) {
        return 0;
    }
    if (image->width <= 0 || image->height <= 0 ||
        image->pixels.size() !=
            static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height)) {
        std::abort();
    }
    for (std::uint32_t pixel : image->pixels) {
        if (pixel > 0xFFFFFF) {
            std::abort();
        }
    }
    return 0;
}

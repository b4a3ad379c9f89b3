// Writes the converter's program icon VAROICON as an icon file (.ico), from the same pixels the
// window system shows, for the Windows build's resource script: the program file then shows it.
// Built and run with the host's compiler during the Windows build.
// usage: varo-icon-file <out.ico>
#include "resources/pictures.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using varo::platform::gui::ImageResource;

class Bytes {
  public:
    void u8(std::uint32_t value) { data_.push_back(static_cast<char>(value & 0xFF)); }
    void u16(std::uint32_t value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(std::uint32_t value) {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    const std::string& data() const { return data_; }

  private:
    std::string data_;
};

// One 16-colour image: header, palette, colour rows and an all-clear mask, rows bottom-up.
std::string iconImage(const ImageResource& picture) {
    std::vector<std::uint32_t> palette;
    for (const std::uint32_t pixel : picture.pixels) {
        if (std::find(palette.begin(), palette.end(), pixel & 0xFFFFFF) == palette.end()) {
            palette.push_back(pixel & 0xFFFFFF);
        }
    }
    if (palette.size() > 16) {
        throw std::runtime_error(picture.name + " has more than 16 colours");
    }
    palette.resize(16, 0);
    const auto width = static_cast<std::uint32_t>(picture.width);
    const auto height = static_cast<std::uint32_t>(picture.height);
    const std::uint32_t colourRow = ((width * 4 + 31) / 32) * 4;
    const std::uint32_t maskRow = ((width + 31) / 32) * 4;
    Bytes out;
    out.u32(40); // BITMAPINFOHEADER
    out.u32(width);
    out.u32(height * 2); // colour and mask
    out.u16(1);
    out.u16(4);
    out.u32(0);
    out.u32((colourRow + maskRow) * height);
    out.u32(0);
    out.u32(0);
    out.u32(16);
    out.u32(0);
    for (const std::uint32_t colour : palette) { // blue, green, red, reserved
        out.u32(colour);
    }
    for (std::uint32_t row = height; row-- > 0;) {
        std::vector<std::uint8_t> line(colourRow, 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = picture.pixels[row * width + x] & 0xFFFFFF;
            const auto index = static_cast<std::uint8_t>(
                std::find(palette.begin(), palette.end(), pixel) - palette.begin());
            line[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? index << 4 : index);
        }
        for (const std::uint8_t byte : line) {
            out.u8(byte);
        }
    }
    for (std::uint32_t byte = 0; byte < maskRow * height; ++byte) {
        out.u8(0);
    }
    return out.data();
}

std::string iconFile(const ImageResource& picture) {
    const std::string image = iconImage(picture);
    Bytes out;
    out.u16(0); // ICONDIR: reserved, type 1 (icon), one image
    out.u16(1);
    out.u16(1);
    out.u8(static_cast<std::uint32_t>(picture.width)); // ICONDIRENTRY
    out.u8(static_cast<std::uint32_t>(picture.height));
    out.u8(16);
    out.u8(0);
    out.u16(1);
    out.u16(4);
    out.u32(static_cast<std::uint32_t>(image.size()));
    out.u32(6 + 16);
    return out.data() + image;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: varo-icon-file <out.ico>\n";
        return 2;
    }
    try {
        const std::string data = iconFile(varo::resources::varoIcon());
        std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
        file.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!file.flush()) {
            throw std::runtime_error(std::string("cannot write ") + argv[1]);
        }
    } catch (const std::exception& error) {
        std::cerr << "varo-icon-file: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

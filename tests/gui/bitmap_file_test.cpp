// Bitmap files as an admin may put them beside the program: the forms that Windows writes are
// read pixel for pixel, and files that are cut short, compressed or absurd give nothing.
#include "platform/gui/bitmap_file.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace varo::platform::gui {
namespace {

void put16(std::string& out, unsigned value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

struct BitmapFile {
    int width = 2;
    int height = 2; // negative: rows from the top
    unsigned bits = 24;
    std::uint32_t compression = 0;
    bool coreHeader = false;
    std::vector<std::uint32_t> palette{}; // 0xRRGGBB
    std::vector<std::uint32_t> masks{};   // bit fields after the header
    std::vector<std::string> rows{};      // as stored, padding included

    std::string bytes() const {
        std::string header;
        if (coreHeader) {
            put32(header, 12);
            put16(header, static_cast<unsigned>(width));
            put16(header, static_cast<unsigned>(height));
            put16(header, 1);
            put16(header, bits);
        } else {
            put32(header, 40);
            put32(header, static_cast<std::uint32_t>(width));
            put32(header, static_cast<std::uint32_t>(height));
            put16(header, 1);
            put16(header, bits);
            put32(header, compression);
            put32(header, 0);
            put32(header, 2835);
            put32(header, 2835);
            put32(header, static_cast<std::uint32_t>(palette.size()));
            put32(header, 0);
        }
        for (std::uint32_t mask : masks) {
            put32(header, mask);
        }
        for (std::uint32_t colour : palette) {
            header += static_cast<char>(colour & 0xFF);
            header += static_cast<char>(colour >> 8 & 0xFF);
            header += static_cast<char>(colour >> 16 & 0xFF);
            if (!coreHeader) {
                header += '\0';
            }
        }
        std::string pixels;
        for (const std::string& row : rows) {
            pixels += row;
        }
        std::string file = "BM";
        put32(file, static_cast<std::uint32_t>(14 + header.size() + pixels.size()));
        put32(file, 0);
        put32(file, static_cast<std::uint32_t>(14 + header.size()));
        return file + header + pixels;
    }
};

std::string raw(std::initializer_list<int> bytes) {
    std::string out;
    for (int byte : bytes) {
        out += static_cast<char>(byte);
    }
    return out;
}

struct ReadCase {
    const char* what;
    BitmapFile file;
    std::vector<std::uint32_t> pixels; // from the top row
};

class ReadsWindowsForms : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsWindowsForms, PixelForPixel) {
    const ReadCase& c = GetParam();
    const auto image = parseBitmapFile(c.file.bytes());
    ASSERT_TRUE(image) << c.what;
    EXPECT_EQ(image->kind, ImageKind::bitmap);
    EXPECT_EQ(image->width, c.file.width);
    EXPECT_EQ(image->height, std::abs(c.file.height));
    EXPECT_EQ(image->pixels, c.pixels) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    BitmapFiles, ReadsWindowsForms,
    ::testing::Values(
        ReadCase{"24 bits, rows from the bottom, padded to four bytes",
                 {2,
                  2,
                  24,
                  0,
                  false,
                  {},
                  {},
                  {raw({1, 2, 3, 4, 5, 6, 0, 0}), raw({0, 0, 255, 255, 0, 0, 0, 0})}},
                 {0xFF0000, 0x0000FF, 0x030201, 0x060504}},
        ReadCase{"8 bits with a palette, rows from the top",
                 {3, -1, 8, 0, false, {0x112233, 0xAABBCC}, {}, {raw({1, 0, 1, 0})}},
                 {0xAABBCC, 0x112233, 0xAABBCC}},
        ReadCase{"8 bits: an index beyond the palette is black",
                 {2, 1, 8, 0, false, {0x112233}, {}, {raw({0, 7, 0, 0})}},
                 {0x112233, 0x000000}},
        ReadCase{"4 bits, two pixels a byte, high nibble first",
                 {3, 1, 4, 0, false, {0x000000, 0xFF0000, 0x00FF00}, {}, {raw({0x12, 0x00, 0, 0})}},
                 {0xFF0000, 0x00FF00, 0x000000}},
        ReadCase{"1 bit, highest bit first",
                 {9, 1, 1, 0, false, {0xFFFFFF, 0x000080}, {}, {raw({0xA0, 0x80, 0, 0})}},
                 {0x000080, 0xFFFFFF, 0x000080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                  0x000080}},
        ReadCase{"16 bits, 5-5-5 by default",
                 {2, 1, 16, 0, false, {}, {}, {raw({0x00, 0x7C, 0x1F, 0x00})}},
                 {0xFF0000, 0x0000FF}},
        ReadCase{"16 bits, 5-6-5 bit fields",
                 {1, 1, 16, 3, false, {}, {0xF800, 0x07E0, 0x001F}, {raw({0xE0, 0x07, 0, 0})}},
                 {0x00FF00}},
        ReadCase{"32 bits, bit fields",
                 {1,
                  1,
                  32,
                  3,
                  false,
                  {},
                  {0x0000FF00, 0x00FF0000, 0xFF000000},
                  {raw({0x00, 0x11, 0x22, 0x33})}},
                 {0x112233}},
        ReadCase{"the old core header with three-byte palette entries",
                 {2, 1, 1, 0, true, {0x102030, 0x405060}, {}, {raw({0x40, 0, 0, 0})}},
                 {0x102030, 0x405060}}));

TEST(BitmapFile, GivesNothingForFilesItCannotShow) {
    const BitmapFile good{2, 2, 24, 0, false, {}, {}, {std::string(8, '\1'), std::string(8, '\2')}};
    ASSERT_TRUE(parseBitmapFile(good.bytes()));

    std::string cut = good.bytes();
    cut.pop_back();
    std::string magic = good.bytes();
    magic[0] = 'X';
    BitmapFile rle = good;
    rle.bits = 8;
    rle.compression = 1;
    BitmapFile noWidth = good;
    noWidth.width = 0;
    BitmapFile huge = good;
    huge.width = 100000;
    huge.height = 100000;
    BitmapFile oddBits = good;
    oddBits.bits = 7;
    BitmapFile gappyMask = good;
    gappyMask.bits = 32;
    gappyMask.compression = 3;
    gappyMask.masks = {0x00FF00FF, 0x0000FF00, 0x000000FF};
    BitmapFile noPalette = good;
    noPalette.bits = 8;
    std::string offsetBeyond = good.bytes();
    offsetBeyond[10] = '\x7F';

    for (const std::string& bytes :
         {std::string(), std::string("BM"), cut, magic, rle.bytes(), noWidth.bytes(), huge.bytes(),
          oddBits.bytes(), gappyMask.bytes(), offsetBeyond}) {
        EXPECT_FALSE(parseBitmapFile(bytes)) << bytes.size() << " bytes";
    }
    // A palette of 256 entries that the file does not hold.
    std::string shortPalette = noPalette.bytes();
    shortPalette.resize(14 + 40 + 4);
    EXPECT_FALSE(parseBitmapFile(shortPalette));
}

TEST(BitmapFile, LoadsAFileByItsWindowsPath) {
    test::ScratchWorld world;
    const BitmapFile picture{1, 1, 24, 0, false, {}, {}, {raw({0x30, 0x20, 0x10, 0})}};
    world.writeFile("VAROLOGO.BMP", picture.bytes());
    const auto image = loadBitmapFile(world.windowsPath() + "varologo.bmp");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels, std::vector<std::uint32_t>{0x102030});
    EXPECT_FALSE(loadBitmapFile(world.windowsPath() + "NONE.BMP"));
}

} // namespace
} // namespace varo::platform::gui

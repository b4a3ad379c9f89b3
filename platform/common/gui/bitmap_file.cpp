#include "platform/gui/bitmap_file.hpp"

#include "platform/files.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <string>

namespace varo::platform::gui {

namespace {

constexpr std::uint64_t maximumPixels = 16u * 1024 * 1024;
constexpr std::size_t fileHeaderSize = 14;
constexpr std::size_t largestFile = 256u * 1024 * 1024;

constexpr std::uint32_t biRgb = 0;
constexpr std::uint32_t biBitfields = 3;

// Little-endian fields at checked offsets.
class Bytes {
  public:
    explicit Bytes(std::string_view bytes) : bytes_(bytes) {}
    std::size_t size() const { return bytes_.size(); }
    bool has(std::uint64_t offset, std::uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    std::uint8_t u8(std::size_t offset) const { return static_cast<std::uint8_t>(bytes_[offset]); }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(u8(offset) | u8(offset + 1) << 8);
    }
    std::uint32_t u32(std::size_t offset) const {
        return static_cast<std::uint32_t>(u16(offset)) | static_cast<std::uint32_t>(u16(offset + 2))
                                                             << 16;
    }
    std::int32_t i32(std::size_t offset) const { return static_cast<std::int32_t>(u32(offset)); }

  private:
    std::string_view bytes_;
};

// One colour channel of a bit-field mask, scaled to 8 bits.
class Channel {
  public:
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)),
          maximum_(mask == 0 ? 0 : mask >> shift_) {}
    bool valid() const { return mask_ == 0 || ((maximum_ + 1) & maximum_) == 0; }
    std::uint32_t of(std::uint32_t pixel) const {
        if (maximum_ == 0) {
            return 0;
        }
        const std::uint64_t value = (pixel & mask_) >> shift_;
        return static_cast<std::uint32_t>((value * 255 + maximum_ / 2) / maximum_);
    }

  private:
    std::uint32_t mask_;
    int shift_;
    std::uint32_t maximum_;
};

struct Layout {
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows from the top
    unsigned bits = 0;
    std::uint32_t compression = biRgb;
    std::uint32_t coloursUsed = 0;
    std::size_t paletteAt = 0;
    unsigned paletteEntrySize = 4;
    std::array<std::uint32_t, 3> masks{};
};

std::optional<Layout> readLayout(const Bytes& file) {
    if (!file.has(0, fileHeaderSize + 4) || file.u8(0) != 'B' || file.u8(1) != 'M') {
        return std::nullopt;
    }
    const std::uint32_t headerSize = file.u32(fileHeaderSize);
    if (!file.has(fileHeaderSize, headerSize)) {
        return std::nullopt;
    }
    Layout layout;
    const std::size_t at = fileHeaderSize;
    if (headerSize == 12) {
        layout.width = file.u16(at + 4);
        layout.height = file.u16(at + 6);
        layout.bits = file.u16(at + 10);
        layout.paletteEntrySize = 3;
    } else if (headerSize >= 40) {
        layout.width = file.i32(at + 4);
        layout.height = file.i32(at + 8);
        layout.bits = file.u16(at + 14);
        layout.compression = file.u32(at + 16);
        layout.coloursUsed = file.u32(at + 32);
    } else {
        return std::nullopt;
    }
    layout.paletteAt = at + headerSize;
    if (layout.compression == biBitfields) {
        // The masks follow a plain info header, or stand inside the larger ones.
        const std::size_t masksAt = at + 40;
        if (!file.has(masksAt, 12)) {
            return std::nullopt;
        }
        layout.masks = {file.u32(masksAt), file.u32(masksAt + 4), file.u32(masksAt + 8)};
        if (headerSize == 40) {
            layout.paletteAt += 12;
        }
    } else if (layout.bits == 16) {
        layout.masks = {0x7C00, 0x03E0, 0x001F};
    } else if (layout.bits == 32) {
        layout.masks = {0xFF0000, 0x00FF00, 0x0000FF};
    }
    return layout;
}

bool supported(const Layout& layout) {
    switch (layout.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        return layout.compression == biRgb;
    case 16:
    case 32:
        return layout.compression == biRgb || layout.compression == biBitfields;
    default:
        return false;
    }
}

} // namespace

std::optional<ImageResource> parseBitmapFile(std::string_view bytes) {
    const Bytes file(bytes);
    const std::optional<Layout> found = readLayout(file);
    if (!found || !supported(*found)) {
        return std::nullopt;
    }
    const Layout& layout = *found;
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height < 0 ? -layout.height : layout.height;
    if (width <= 0 || height <= 0 ||
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > maximumPixels) {
        return std::nullopt;
    }
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);
    if (!red.valid() || !green.valid() || !blue.valid()) {
        return std::nullopt;
    }

    std::vector<std::uint32_t> palette;
    if (layout.bits <= 8) {
        const std::uint32_t most = 1u << layout.bits;
        const std::uint32_t count =
            layout.coloursUsed == 0 || layout.coloursUsed > most ? most : layout.coloursUsed;
        if (!file.has(layout.paletteAt, std::uint64_t{count} * layout.paletteEntrySize)) {
            return std::nullopt;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t entry = layout.paletteAt + i * layout.paletteEntrySize;
            palette.push_back(static_cast<std::uint32_t>(file.u8(entry + 2)) << 16 |
                              static_cast<std::uint32_t>(file.u8(entry + 1)) << 8 | file.u8(entry));
        }
    }

    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * layout.bits + 31) / 32 * 4;
    const std::uint32_t pixelsAt = file.u32(10);
    if (!file.has(pixelsAt, stride * static_cast<std::uint64_t>(height))) {
        return std::nullopt;
    }

    ImageResource image;
    image.name = "BITMAPFILE";
    image.kind = ImageKind::bitmap;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.bitsPerPixel = 24;
    image.pixels.resize(static_cast<std::size_t>(width * height));
    for (std::int64_t row = 0; row < height; ++row) {
        // Rows are stored from the bottom unless the height is negative.
        const std::int64_t shownRow = layout.height < 0 ? row : height - 1 - row;
        const std::size_t rowAt =
            pixelsAt + static_cast<std::size_t>(stride) * static_cast<std::size_t>(row);
        std::uint32_t* out = &image.pixels[static_cast<std::size_t>(shownRow * width)];
        for (std::int64_t x = 0; x < width; ++x) {
            const auto column = static_cast<std::size_t>(x);
            std::uint32_t colour = 0;
            if (layout.bits <= 8) {
                const std::size_t bit = column * layout.bits;
                const unsigned shift = 8 - layout.bits - static_cast<unsigned>(bit % 8);
                const unsigned index =
                    (file.u8(rowAt + bit / 8) >> shift) & ((1u << layout.bits) - 1);
                colour = index < palette.size() ? palette[index] : 0;
            } else if (layout.bits == 24) {
                const std::size_t at = rowAt + column * 3;
                colour = static_cast<std::uint32_t>(file.u8(at + 2)) << 16 |
                         static_cast<std::uint32_t>(file.u8(at + 1)) << 8 | file.u8(at);
            } else {
                const std::uint32_t pixel =
                    layout.bits == 16 ? file.u16(rowAt + column * 2) : file.u32(rowAt + column * 4);
                colour = red.of(pixel) << 16 | green.of(pixel) << 8 | blue.of(pixel);
            }
            out[x] = colour;
        }
    }
    return image;
}

std::optional<ImageResource> loadBitmapFile(std::string_view path) {
    File file = File::open(path, Access::read);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::string chunk = file.read(65536); !chunk.empty(); chunk = file.read(65536)) {
        bytes += chunk;
        if (bytes.size() > largestFile) {
            return std::nullopt;
        }
    }
    return parseBitmapFile(bytes);
}

} // namespace varo::platform::gui

#include "resources/pictures.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace varo::resources {

namespace {

using platform::gui::ImageKind;
using platform::gui::ImageResource;

// The 16 colours of a 4-bit picture.
namespace vga {
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t maroon = 0x800000;
constexpr std::uint32_t olive = 0x808000;
constexpr std::uint32_t teal = 0x008080;
constexpr std::uint32_t silver = 0xC0C0C0;
constexpr std::uint32_t grey = 0x808080;
constexpr std::uint32_t red = 0xFF0000;
constexpr std::uint32_t yellow = 0xFFFF00;
constexpr std::uint32_t white = 0xFFFFFF;
} // namespace vga

class Canvas {
  public:
    Canvas(int width, int height, std::uint32_t background)
        : width_(width), height_(height),
          pixels_(static_cast<std::size_t>(width * height), background) {}

    void fill(int left, int top, int width, int height, std::uint32_t colour) {
        for (int y = std::max(top, 0); y < std::min(top + height, height_); ++y) {
            for (int x = std::max(left, 0); x < std::min(left + width, width_); ++x) {
                set(x, y, colour);
            }
        }
    }

    // Pixels whose centre lies within radius of (cx, cy).
    void disc(double cx, double cy, double radius, std::uint32_t colour) {
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius) {
                    set(x, y, colour);
                }
            }
        }
    }

    // Pixels whose centre lies within half the width of the segment.
    void line(double x0, double y0, double x1, double y1, double width, std::uint32_t colour) {
        const double dx = x1 - x0;
        const double dy = y1 - y0;
        const double lengthSquared = dx * dx + dy * dy;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const double px = x + 0.5 - x0;
                const double py = y + 0.5 - y0;
                const double t = std::clamp((px * dx + py * dy) / lengthSquared, 0.0, 1.0);
                if (std::hypot(px - t * dx, py - t * dy) <= width / 2) {
                    set(x, y, colour);
                }
            }
        }
    }

    void set(int x, int y, std::uint32_t colour) {
        pixels_[static_cast<std::size_t>(y * width_ + x)] = colour;
    }

    ImageResource done(const char* name, ImageKind kind, int bitsPerPixel) const {
        return ImageResource{name, kind, width_, height_, bitsPerPixel, pixels_};
    }

  private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

// A white V, the suite's mark, over the middle of a 32 x 32 picture.
void drawV(Canvas& canvas, double width) {
    canvas.line(9, 9, 16, 24, width, vga::white);
    canvas.line(23, 9, 16, 24, width, vga::white);
}

} // namespace

ImageResource varoIcon() {
    Canvas canvas(32, 32, vga::white);
    canvas.disc(16, 16, 15.5, vga::maroon);
    canvas.disc(16, 16, 13.5, vga::red);
    drawV(canvas, 4);
    return canvas.done("VAROICON", ImageKind::icon, 4);
}

ImageResource varoIconSm() {
    Canvas canvas(32, 32, vga::maroon);
    canvas.fill(2, 2, 28, 28, vga::red);
    drawV(canvas, 5);
    return canvas.done("VAROICONSM", ImageKind::icon, 4);
}

ImageResource passwordIcon() {
    Canvas canvas(32, 32, vga::teal);
    canvas.disc(10, 16, 7, vga::yellow);
    canvas.disc(10, 16, 3, vga::teal);
    canvas.line(16, 16, 29, 16, 4, vga::yellow);
    canvas.fill(23, 17, 3, 6, vga::yellow);
    canvas.fill(27, 17, 2, 5, vga::yellow);
    return canvas.done("PASSWORDICON", ImageKind::icon, 4);
}

ImageResource lockedBitmap() {
    Canvas canvas(32, 32, vga::silver);
    canvas.disc(16, 12, 8, vga::black);
    canvas.disc(16, 12, 5, vga::silver);
    canvas.fill(6, 13, 20, 16, vga::olive);
    canvas.fill(8, 15, 16, 12, vga::yellow);
    canvas.disc(16, 20, 2, vga::black);
    canvas.fill(15, 21, 2, 4, vga::black);
    return canvas.done("LOCKEDBITMAP", ImageKind::bitmap, 4);
}

ImageResource toolbarBitmap() {
    // Sixteen buttons of 33 x 33 pixels with a one-pixel gap: a shaded face and a symbol each.
    Canvas canvas(543, 33, vga::grey);
    for (int button = 0; button < 16; ++button) {
        const int left = button * 34;
        for (int y = 0; y < 33; ++y) {
            const auto shade = static_cast<std::uint32_t>(230 - y * 2);
            canvas.fill(left, y, 33, 1, shade << 16 | shade << 8 | shade);
        }
        const auto red = static_cast<std::uint32_t>(40 + button * 13);
        const auto blue = static_cast<std::uint32_t>(230 - button * 13);
        const std::uint32_t colour = red << 16 | 0x60u << 8 | blue;
        if (button % 2 == 0) {
            canvas.disc(left + 16.5, 16.5, 10, colour);
        } else {
            canvas.fill(left + 7, 7, 19, 19, colour);
        }
    }
    return canvas.done("TB_BITMAP", ImageKind::bitmap, 24);
}

ImageResource varoBitmap() {
    // The splash picture: the suite's mark, a white V on a red disc, over an evening-red sky
    // and the reflective stripe of a fire engine.
    constexpr int width = 320;
    constexpr int height = 200;
    Canvas canvas(width, height, vga::black);
    for (int y = 0; y < height; ++y) {
        const auto red = static_cast<std::uint32_t>(90 + y * 140 / height);
        const auto green = static_cast<std::uint32_t>(y * 70 / height);
        canvas.fill(0, y, width, 1, red << 16 | green << 8);
    }
    canvas.fill(0, 160, width, 26, vga::silver);
    canvas.fill(0, 168, width, 8, vga::yellow);
    canvas.fill(0, 186, width, 14, 0x202020);
    canvas.disc(160, 84, 72, vga::white);
    canvas.disc(160, 84, 65, 0xC00000);
    canvas.line(124, 50, 160, 124, 16, vga::white);
    canvas.line(196, 50, 160, 124, 16, vga::white);
    return canvas.done("VARO_BITMAP", ImageKind::bitmap, 24);
}

} // namespace varo::resources

#pragma once
// Fonts, colours, hyper labels, icons, bitmaps and the objects drawn on a window.
#include "platform/gui/geometry.hpp"
#include "platform/gui/resources.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace varo::platform::gui {

struct Font {
    std::string face;  // "MS Sans Serif"; empty: the family's default face
    int points = 0;    // size in points; 0 when the character cell gives the size
    int family = 0;    // 0 default; the toolkit's family codes otherwise (3: fixed pitch)
    int cellWidth = 0; // a font by character cell in pixels (width, height), else 0
    int cellHeight = 0;
    bool bold = false;
    bool underline = false;
    bool operator==(const Font&) const = default;
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const Colour&) const = default;
};

// The toolkit's predefined colours by number: 0 black, 1 blue, 2 green, 3 cyan, 4 red,
// 5 magenta, 6 brown, 7 white, 8 grey. Other numbers give black.
Colour predefinedColour(int number);

// The describing label of a window, control or menu item.
struct HyperLabel {
    std::string name;
    std::string caption;
    std::string description;
    std::string helpContext;
};

// An icon or a bitmap of the program's resource module.
class Image {
  public:
    const ImageResource& resource() const { return *resource_; }
    const std::string& name() const { return resource_->name; }
    Dimension size() const { return {resource_->width, resource_->height}; }

  protected:
    Image(std::string_view resourceName, ImageKind kind);

  private:
    const ImageResource* resource_;
};

class Icon : public Image {
  public:
    explicit Icon(std::string_view resourceName) : Image(resourceName, ImageKind::icon) {}
};

class Bitmap : public Image {
  public:
    explicit Bitmap(std::string_view resourceName) : Image(resourceName, ImageKind::bitmap) {}
};

// Objects drawn on a window's canvas, placed by their lower-left corner in the toolkit's
// coordinates.
struct BitmapObject {
    Point origin;
    Dimension size;
    const ImageResource* image = nullptr;
};

struct TextObject {
    Point origin;
    std::string text; // lines separated by CR LF
    Font font;
};

using DrawObject = std::variant<BitmapObject, TextObject>;

} // namespace varo::platform::gui

#pragma once
// Resource descriptions: dialogs, menus, accelerators, icons and bitmaps, each described once as
// data (resources/) and built by each backend. The descriptions carry exactly what a Win32
// dialog template or .rc script carries (ids, control kinds, texts, positions and sizes in
// dialog units, styles with their Win32 values), so the Win32 backend can build them with
// DLGTEMPLATE in memory and the headless backend keeps them as state.
//
// A program installs its own module; the toolkit looks resources up there by name, without
// regard to case, as Windows looks them up in the program's own module.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::gui {

// Window and control styles, with the values Windows gives them.
namespace style {
inline constexpr std::uint32_t popup = 0x80000000;
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t minimize = 0x20000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t disabled = 0x08000000;
inline constexpr std::uint32_t maximize = 0x01000000;
inline constexpr std::uint32_t caption = 0x00C00000;
inline constexpr std::uint32_t border = 0x00800000;
inline constexpr std::uint32_t dlgFrame = 0x00400000;
inline constexpr std::uint32_t vscroll = 0x00200000;
inline constexpr std::uint32_t hscroll = 0x00100000;
inline constexpr std::uint32_t sysMenu = 0x00080000;
inline constexpr std::uint32_t thickFrame = 0x00040000;
inline constexpr std::uint32_t minimizeBox = 0x00020000;
inline constexpr std::uint32_t maximizeBox = 0x00010000;
inline constexpr std::uint32_t group = 0x00020000;   // controls
inline constexpr std::uint32_t tabStop = 0x00010000; // controls
// Dialog styles.
inline constexpr std::uint32_t ds3dLook = 0x0004;
inline constexpr std::uint32_t dsSetFont = 0x0040;
inline constexpr std::uint32_t dsModalFrame = 0x0080;
inline constexpr std::uint32_t dsCenter = 0x0800;
// Edit styles.
inline constexpr std::uint32_t esMultiline = 0x0004;
inline constexpr std::uint32_t esAutoVScroll = 0x0040;
inline constexpr std::uint32_t esAutoHScroll = 0x0080;
inline constexpr std::uint32_t esWantReturn = 0x1000;
// Extended style of a sunken edge.
inline constexpr std::uint32_t exClientEdge = 0x0200;
} // namespace style

enum class ControlKind {
    leftText,
    centredText,
    rightText,
    icon,   // static icon; the text names the icon resource ("" for none)
    bitmap, // static bitmap; the text names the bitmap resource ("" for none)
    pushButton,
    defaultPushButton,
    autoCheckBox,
    autoRadioButton,
    groupBox,
    dropDownList,
    singleLineEdit,
    multiLineEdit,
    browser,
};

// One control of a dialog: position and size in dialog units from the dialog's top-left corner.
struct ControlTemplate {
    int id = 0;
    ControlKind kind = ControlKind::leftText;
    std::string text; // Windows-1252
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::uint32_t style = style::visible; // besides the kind's own class style
    std::uint32_t exStyle = 0;
};

// A dialog: position (relative to the owner's client area, or centred with dsCenter) and size
// of the client area in dialog units, caption, font, styles, controls in tab order.
struct DialogTemplate {
    std::string name;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    std::string fontFace;
    int fontPoints = 8;
    std::uint32_t style = 0;
    std::vector<ControlTemplate> controls{};

    const ControlTemplate* control(int id) const;
};

struct MenuItemTemplate {
    int id = 0;          // 0 for a popup or a separator
    std::string caption; // "&Beenden\tALT+F4"; empty for a separator
    bool separator = false;
    std::vector<MenuItemTemplate> popup{}; // the items of a popup
};

struct MenuTemplate {
    std::string name;
    std::vector<MenuItemTemplate> items{}; // the menu bar
};

// Modifier keys of an accelerator or a key press.
namespace modifier {
inline constexpr unsigned shift = 0x04;
inline constexpr unsigned control = 0x08;
inline constexpr unsigned alt = 0x10;
} // namespace modifier

// Virtual-key codes, with the values Windows gives them.
namespace key {
inline constexpr unsigned escape = 0x1B;
inline constexpr unsigned f4 = 0x73;
} // namespace key

struct AcceleratorEntry {
    unsigned virtualKey = 0;
    unsigned modifiers = 0;
    int command = 0;
};

struct AcceleratorTemplate {
    std::string name;
    std::vector<AcceleratorEntry> entries{};
};

enum class ImageKind { icon, bitmap };

// A picture: pixels as 0xRRGGBB, row by row from the top. bitsPerPixel is the depth the
// resource is stored with (4 for 16 colours, 24 for true colour); every pixel fits it.
struct ImageResource {
    std::string name;
    ImageKind kind = ImageKind::icon;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::vector<std::uint32_t> pixels{};
};

// All resources of one program.
struct ResourceModule {
    std::vector<DialogTemplate> dialogs;
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTemplate> accelerators;
    std::vector<ImageResource> images;

    // Lookups by name without regard to case; a missing resource is a programming error and
    // throws std::out_of_range.
    const DialogTemplate& dialog(std::string_view name) const;
    const MenuTemplate& menu(std::string_view name) const;
    const AcceleratorTemplate& accelerator(std::string_view name) const;
    const ImageResource& image(std::string_view name, ImageKind kind) const;
};

// The running program's own module. Must be installed before the first window is built.
void setResourceModule(const ResourceModule* module);
const ResourceModule& resourceModule();

// Pixels from dialog units, with the dialog font's base units (average character width and
// height in pixels).
struct DialogUnits {
    int baseX = 6;
    int baseY = 13;
    int toPixelsX(int units) const { return (units * baseX + 2) / 4; }
    int toPixelsY(int units) const { return (units * baseY + 4) / 8; }
};

} // namespace varo::platform::gui

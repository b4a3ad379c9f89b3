// Native objects made from the resource descriptions: dialog templates in memory, menus,
// accelerator tables, icons and bitmaps.
#include "platform/win32/gui/win32_gui.hpp"

#include <commctrl.h>

#include <map>
#include <mutex>
#include <stdexcept>

namespace varo::platform::gui::win32 {

std::wstring wide(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        length);
    return result;
}

namespace {

// Predefined control classes of a dialog template, by their atoms.
constexpr WORD buttonClass = 0x0080;
constexpr WORD editClass = 0x0081;
constexpr WORD staticClass = 0x0082;
constexpr WORD listBoxClass = 0x0083;
constexpr WORD comboBoxClass = 0x0085;

struct NativeKind {
    WORD windowClass;
    DWORD style;
};

NativeKind nativeKind(ControlKind kind) {
    switch (kind) {
    case ControlKind::leftText:
        return {staticClass, SS_LEFT};
    case ControlKind::centredText:
        return {staticClass, SS_CENTER};
    case ControlKind::rightText:
        return {staticClass, SS_RIGHT};
    case ControlKind::icon:
        return {staticClass, SS_ICON};
    case ControlKind::bitmap:
        return {staticClass, SS_BITMAP};
    case ControlKind::pushButton:
        return {buttonClass, BS_PUSHBUTTON};
    case ControlKind::defaultPushButton:
        return {buttonClass, BS_DEFPUSHBUTTON};
    case ControlKind::autoCheckBox:
        return {buttonClass, BS_AUTOCHECKBOX};
    case ControlKind::autoRadioButton:
        return {buttonClass, BS_AUTORADIOBUTTON};
    case ControlKind::groupBox:
        return {buttonClass, BS_GROUPBOX};
    case ControlKind::dropDownList:
        return {comboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL};
    case ControlKind::singleLineEdit:
        return {editClass, ES_AUTOHSCROLL | WS_BORDER};
    case ControlKind::multiLineEdit:
        return {editClass, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER};
    case ControlKind::browser:
        return {listBoxClass, LBS_NOTIFY | WS_VSCROLL | WS_BORDER};
    }
    throw std::logic_error("unknown control kind");
}

class TemplateWriter {
  public:
    void word(unsigned value) { words_.push_back(static_cast<WORD>(value)); }
    void dword(DWORD value) {
        word(value & 0xFFFF);
        word(value >> 16);
    }
    void text(std::string_view value) {
        for (const wchar_t c : wide(value)) {
            word(static_cast<unsigned>(c));
        }
        word(0);
    }
    void alignDword() {
        if (words_.size() % 2 != 0) {
            word(0);
        }
    }
    std::vector<WORD> take() { return std::move(words_); }

  private:
    std::vector<WORD> words_;
};

} // namespace

std::vector<WORD> dialogTemplate(const DialogTemplate& dialog, bool child) {
    DWORD style = dialog.style;
    if (child) {
        style = (style | WS_CHILD) & ~static_cast<DWORD>(WS_POPUP);
    }
    if (!dialog.fontFace.empty()) {
        style |= DS_SETFONT;
    }
    TemplateWriter out;
    out.dword(style);
    out.dword(child ? WS_EX_CONTROLPARENT : 0);
    out.word(static_cast<unsigned>(dialog.controls.size()));
    out.word(static_cast<unsigned>(dialog.x));
    out.word(static_cast<unsigned>(dialog.y));
    out.word(static_cast<unsigned>(dialog.width));
    out.word(static_cast<unsigned>(dialog.height));
    out.word(0); // no menu
    out.word(0); // the dialog class
    out.text(dialog.caption);
    if ((style & DS_SETFONT) != 0) {
        out.word(static_cast<unsigned>(dialog.fontPoints));
        out.text(dialog.fontFace);
    }
    for (const ControlTemplate& item : dialog.controls) {
        const NativeKind kind = nativeKind(item.kind);
        out.alignDword();
        out.dword(WS_CHILD | kind.style | item.style);
        out.dword(item.exStyle);
        out.word(static_cast<unsigned>(item.x));
        out.word(static_cast<unsigned>(item.y));
        out.word(static_cast<unsigned>(item.width));
        out.word(static_cast<unsigned>(item.height));
        out.word(static_cast<unsigned>(item.id));
        out.word(0xFFFF);
        out.word(kind.windowClass);
        // Icons and bitmaps are set from the program's images once the control exists.
        const bool image = item.kind == ControlKind::icon || item.kind == ControlKind::bitmap;
        out.text(image ? std::string_view() : std::string_view(item.text));
        out.word(0); // no creation data
    }
    return out.take();
}

namespace {

void appendItems(HMENU target, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) {
        if (item.separator) {
            AppendMenuA(target, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED) |
                     (item.checked ? MF_CHECKED : MF_UNCHECKED);
        if (!item.popup.empty()) {
            HMENU popup = CreatePopupMenu();
            appendItems(popup, item.popup);
            AppendMenuA(target, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(popup),
                        item.caption.c_str());
        } else {
            AppendMenuA(target, flags, static_cast<UINT_PTR>(item.id), item.caption.c_str());
        }
    }
}

} // namespace

HMENU buildMenu(const Menu& menu) {
    HMENU bar = CreateMenu();
    appendItems(bar, menu.items());
    return bar;
}

HACCEL buildAccelerator(const Accelerator& accelerator) {
    std::vector<ACCEL> entries;
    for (const AcceleratorEntry& entry : accelerator.resource().entries) {
        BYTE flags = FVIRTKEY;
        if ((entry.modifiers & modifier::shift) != 0) {
            flags |= FSHIFT;
        }
        if ((entry.modifiers & modifier::control) != 0) {
            flags |= FCONTROL;
        }
        if ((entry.modifiers & modifier::alt) != 0) {
            flags |= FALT;
        }
        entries.push_back(
            ACCEL{flags, static_cast<WORD>(entry.virtualKey), static_cast<WORD>(entry.command)});
    }
    if (entries.empty()) {
        return nullptr;
    }
    return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
}

namespace {

// A 32-bit top-down DIB section holding the picture's pixels.
HBITMAP pixelBitmap(const ImageResource& image) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = image.width;
    info.bmiHeader.biHeight = -image.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) {
        throw std::runtime_error("window system: no bitmap for picture " + image.name);
    }
    auto* out = static_cast<std::uint32_t*>(bits);
    for (std::size_t i = 0; i < image.pixels.size(); ++i) {
        out[i] = image.pixels[i] & 0xFFFFFF; // 0x00RRGGBB is the DIB's BGRA order
    }
    return bitmap;
}

template <class Handle> class ImageCache {
  public:
    template <class Make> Handle get(const ImageResource& image, Make make) {
        std::lock_guard lock(mutex_);
        auto found = handles_.find(&image);
        if (found == handles_.end()) {
            found = handles_.emplace(&image, make(image)).first;
        }
        return found->second;
    }

  private:
    std::mutex mutex_;
    std::map<const ImageResource*, Handle> handles_;
};

} // namespace

HBITMAP bitmapOf(const ImageResource& image) {
    static ImageCache<HBITMAP> cache;
    return cache.get(image, pixelBitmap);
}

HICON iconOf(const ImageResource& image) {
    static ImageCache<HICON> cache;
    return cache.get(image, [](const ImageResource& picture) {
        HBITMAP colour = pixelBitmap(picture);
        // An all-zero mask: every pixel of the picture is shown.
        const std::vector<BYTE> maskBits(
            static_cast<std::size_t>(((picture.width + 15) / 16) * 2 * picture.height), 0);
        HBITMAP mask = CreateBitmap(picture.width, picture.height, 1, 1, maskBits.data());
        ICONINFO info{TRUE, 0, 0, mask, colour};
        HICON icon = CreateIconIndirect(&info);
        DeleteObject(mask);
        DeleteObject(colour);
        if (icon == nullptr) {
            throw std::runtime_error("window system: no icon for picture " + picture.name);
        }
        return icon;
    });
}

} // namespace varo::platform::gui::win32

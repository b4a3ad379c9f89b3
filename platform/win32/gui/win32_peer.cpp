/*
 * Wraps each native window in a Win32Peer that turns Win32 messages into toolkit notifications and
 * toolkit calls into Win32 API calls. Each peer stores its own pointer as a property on its
 * window, so fromHandle can find it from any HWND. Controls are subclassed so that dispatch-range
 * messages reach handle, while the other window procedures call handle themselves. A dialog peer
 * owns the control peers that adoptControls makes from its template, and the peer owns its menu,
 * accelerator, status bar, tooltip, font and brush handles, freeing them when they are replaced or
 * destroyed. Drawing and mouse positions count y upward from the bottom of the canvas, which
 * excludes the status bar.
 */
#include "platform/common/gui/dispatcher.hpp"
#include "platform/win32/gui/win32_gui.hpp"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace varo::platform::gui::win32 {

namespace {

// The property name under which each peer stores its pointer on its window; a window without it
// gives null from fromHandle.
constexpr const char* peerProperty = "VaroPeer";

// For example, red 255, green 128 and blue 0 give the COLORREF 0x000080FF.
COLORREF nativeColour(Colour colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

// A non-zero cellHeight is used directly as the logical height. Otherwise points become a negative
// (character) height at the screen's vertical DPI: 10 points at 96 dpi gives -MulDiv(10, 96, 72) =
// -13. The caller owns the returned HFONT, and an empty face leaves the choice of face to the
// system.
HFONT makeFont(const Font& font) {
    HDC screen = GetDC(nullptr);
    const int height = font.cellHeight != 0
                           ? font.cellHeight
                           : -MulDiv(font.points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    const DWORD pitch = font.family == 3 ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH;
    return CreateFontA(height, font.cellWidth, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, FALSE,
                       font.underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch,
                       font.face.empty() ? nullptr : font.face.c_str());
}

} // namespace

// The property is set before subclassing, so the first message through controlProcedure already
// finds the peer instead of falling to DefWindowProcA. Only controls are subclassed, because the
// other kinds run procedures of their own.
Win32Peer::Win32Peer(Kind kind, HWND handle, Win32Peer* parent, ControlKind controlKind)
    : kind_(kind), handle_(handle), parent_(parent), controlKind_(controlKind) {
    SetPropA(handle_, peerProperty, this);
    if (kind_ == Kind::control) {
        subclass();
    }
}

// The flag drops first, so a paint guard or a WM_SIZE handler still holding a copy of alive_ sees
// that the peer is gone.
Win32Peer::~Win32Peer() {
    *alive_ = false;
    // A window that ends inside the system's loop gets no message that the loop has ended.
    for (; systemLoops_ > 0; --systemLoops_) {
        // Each loop counted in handle is balanced here, so the enter and leave calls stay paired.
        leaveNativeModalLoop();
    }
    // Removed first, so messages that arrive during the rest of the teardown no longer reach this
    // peer.
    RemovePropA(handle_, peerProperty);
    if (kind_ == Kind::control) {
        // The control ends with its window; it keeps its own procedure until then.
        SetWindowLongPtrA(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProcedure_));
    } else {
        // The tray icons are deleted while the handle is still valid, because NIM_DELETE finds
        // them by window and id.
        setTrayIcons({});
        DestroyWindow(handle_);
        if (accelerator_ != nullptr) {
            DestroyAcceleratorTable(accelerator_);
        }
    }
    // The control peers are released only after their parent window has been destroyed.
    controls_.clear();
    // The font and brush are deleted last, once no window of this peer selects them any more.
    if (font_ != nullptr) {
        DeleteObject(font_);
    }
    if (background_ != nullptr) {
        DeleteObject(background_);
    }
}

// A null handle gives null without calling GetPropA.
Win32Peer* Win32Peer::fromHandle(HWND handle) {
    return handle != nullptr ? static_cast<Win32Peer*>(GetPropA(handle, peerProperty)) : nullptr;
}

// The previous procedure is kept so that controlProcedure can forward to it and the destructor can
// restore it.
void Win32Peer::subclass() {
    originalProcedure_ = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
        handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Win32Peer::controlProcedure)));
}

// Only dispatch-range messages go to handle; everything else goes to the control's own procedure.
// An exception caught by guarded, or an unhandled result, gives 0.
LRESULT CALLBACK Win32Peer::controlProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) {
    Win32Peer* peer = fromHandle(window);
    if (peer == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (routedToDispatch(message)) {
        return guarded([&] { return peer->handle(message, wParam, lParam); }).value_or(0);
    }
    return CallWindowProcA(peer->originalProcedure_, window, message, wParam, lParam);
}

// Template entries with no matching window are skipped, so control() later returns null for them.
// An icon or bitmap control whose text is not empty uses that text as the name of a resource
// image.
void Win32Peer::adoptControls(const DialogTemplate& dialog) {
    for (const ControlTemplate& item : dialog.controls) {
        HWND control = GetDlgItem(handle_, item.id);
        if (control == nullptr) {
            continue;
        }
        auto peer = std::make_unique<Win32Peer>(Kind::control, control, this, item.kind);
        if ((item.kind == ControlKind::icon || item.kind == ControlKind::bitmap) &&
            !item.text.empty()) {
            peer->setImage(&resourceModule().image(
                item.text, item.kind == ControlKind::icon ? ImageKind::icon : ImageKind::bitmap));
        }
        controls_.push_back(std::move(peer));
    }
}

// This is a linear search on the window's real control id, so with duplicate ids the entry adopted
// first wins.
Peer* Win32Peer::control(int id) {
    for (auto& control : controls_) {
        if (GetDlgCtrlID(control->handle_) == id) {
            return control.get();
        }
    }
    return nullptr;
}

// Notifications sent before setClient, or after a client is cleared, are dropped.
void Win32Peer::notify(const Notification& notification) {
    if (client_ != nullptr) {
        client_->peerNotify(notification);
    }
}

// The buffer is one longer than the text to hold the terminating null, e.g. 6 for "Hello". The
// length that was copied trims it, and a failed read returns 0, which gives an empty string.
std::string Win32Peer::text() const {
    std::string result(static_cast<std::size_t>(GetWindowTextLengthA(handle_)) + 1, '\0');
    const int length = GetWindowTextA(handle_, result.data(), static_cast<int>(result.size()));
    result.resize(static_cast<std::size_t>(std::max(length, 0)));
    return result;
}

// The view is copied because SetWindowTextA needs a null-terminated string.
void Win32Peer::setText(std::string_view text) {
    SetWindowTextA(handle_, std::string(text).c_str());
}

// GetWindowRect gives screen coordinates; controls and child windows are mapped into their
// parent's client coordinates, while shells and dialogs stay on the screen. Left 10 and right 110
// give a width of 100.
Rect Win32Peer::bounds() const {
    RECT rect{};
    GetWindowRect(handle_, &rect);
    if (kind_ == Kind::control || kind_ == Kind::childWindow) {
        MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
    }
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void Win32Peer::setBounds(const Rect& bounds) {
    SetWindowPos(handle_, nullptr, bounds.left, bounds.top, bounds.width, bounds.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// An absent or hidden bar takes no room.
int Win32Peer::statusBarHeight() const {
    if (statusBar_ == nullptr || !IsWindowVisible(statusBar_)) {
        return 0;
    }
    RECT rect{};
    GetWindowRect(statusBar_, &rect);
    return rect.bottom - rect.top;
}

// The client height minus the bar, clamped at zero: a client 400 high with a 22-pixel bar gives
// 378.
Dimension Win32Peer::canvasSize() const {
    RECT rect{};
    GetClientRect(handle_, &rect);
    return {rect.right, std::max(0, static_cast<int>(rect.bottom) - statusBarHeight())};
}

// The enumerator values are passed unchanged as ShowWindow commands.
void Win32Peer::show(ShowState state) {
    ShowWindow(handle_, static_cast<int>(state));
}

// Only this window's own WS_VISIBLE bit is read, so a control inside a hidden dialog can still
// report itself visible.
bool Win32Peer::visible() const {
    return (GetWindowLongA(handle_, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32Peer::toTop() {
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// For example, a current WS_VISIBLE|WS_CAPTION with a new WS_POPUP|WS_BORDER gives
// WS_VISIBLE|WS_BORDER, because WS_POPUP is in the kept set and WS_CAPTION is not.
void Win32Peer::setStyle(std::uint32_t style, std::uint32_t exStyle) {
    // What the system keeps (show and enable state, the window's kind) stays as it is.
    constexpr DWORD kept = WS_VISIBLE | WS_DISABLED | WS_CHILD | WS_POPUP | WS_MINIMIZE |
                           WS_MAXIMIZE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    const auto current = static_cast<DWORD>(GetWindowLongA(handle_, GWL_STYLE));
    SetWindowLongA(handle_, GWL_STYLE, static_cast<LONG>((current & kept) | (style & ~kept)));
    // An exStyle of 0 leaves the extended style as it is, so this call cannot clear it.
    if (exStyle != 0) {
        SetWindowLongA(handle_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
    }
    // SWP_FRAMECHANGED makes the system recompute the frame for the new styles.
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// The new font is attached before the old one is deleted, so the window never holds a deleted
// font; a null font gives the window the system font.
void Win32Peer::setFont(const Font* font) {
    HFONT old = font_;
    font_ = font != nullptr ? makeFont(*font) : nullptr;
    SendMessageA(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (old != nullptr) {
        DeleteObject(old);
    }
}

// The brush is rebuilt on each call; controlColours and WM_ERASEBKGND read these fields.
void Win32Peer::setColours(std::optional<Colour> text, std::optional<Colour> background) {
    textColour_ = text ? std::optional(nativeColour(*text)) : std::nullopt;
    if (background_ != nullptr) {
        DeleteObject(background_);
        background_ = nullptr;
    }
    if (background) {
        backgroundColour_ = nativeColour(*background);
        background_ = CreateSolidBrush(backgroundColour_);
    }
    InvalidateRect(handle_, nullptr, TRUE);
}

// Only icon and bitmap controls react. The handles from iconOf and bitmapOf live for the program's
// life, so they are not freed here.
void Win32Peer::setImage(const ImageResource* image) {
    if (controlKind_ == ControlKind::icon) {
        SendMessageA(handle_, STM_SETICON,
                     reinterpret_cast<WPARAM>(image ? iconOf(*image) : nullptr), 0);
    } else if (controlKind_ == ControlKind::bitmap) {
        SendMessageA(handle_, STM_SETIMAGE, IMAGE_BITMAP,
                     reinterpret_cast<LPARAM>(image ? bitmapOf(*image) : nullptr));
    }
}

void Win32Peer::setIcons(const ImageResource* large, const ImageResource* small) {
    SendMessageA(handle_, WM_SETICON, ICON_BIG,
                 reinterpret_cast<LPARAM>(large ? iconOf(*large) : nullptr));
    SendMessageA(handle_, WM_SETICON, ICON_SMALL,
                 reinterpret_cast<LPARAM>(small ? iconOf(*small) : nullptr));
}

// An indeterminate state counts as unchecked.
bool Win32Peer::checked() const {
    return SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32Peer::setChecked(bool checked) {
    SendMessageA(handle_, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// A browser is a list box; every other kind gets combo box messages. The old selection is kept
// only if it is still in range: selection 3 after a refill with 2 items leaves nothing selected.
void Win32Peer::setItems(const std::vector<std::string>& items) {
    const bool list = controlKind_ == ControlKind::browser;
    const int selected = selectedIndex();
    SendMessageA(handle_, list ? LB_RESETCONTENT : CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items) {
        SendMessageA(handle_, list ? LB_ADDSTRING : CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(item.c_str()));
    }
    if (selected >= 0 && selected < static_cast<int>(items.size())) {
        select(selected);
    }
}

// LB_ERR and CB_ERR, or any negative result, become -1.
int Win32Peer::selectedIndex() const {
    const bool list = controlKind_ == ControlKind::browser;
    const LRESULT index = SendMessageA(handle_, list ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
    return index < 0 ? -1 : static_cast<int>(index);
}

void Win32Peer::select(int index) {
    const bool list = controlKind_ == ControlKind::browser;
    SendMessageA(handle_, list ? LB_SETCURSEL : CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::pair<int, int> Win32Peer::selection() const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(handle_, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    return {static_cast<int>(start), static_cast<int>(end)};
}

// In an edit control, start 0 with end -1 selects all the text.
void Win32Peer::setSelection(int start, int end) {
    SendMessageA(handle_, EM_SETSEL, static_cast<WPARAM>(start), end);
}

// One page down per count; zero or a negative count does nothing.
void Win32Peer::scrollPages(int pages) {
    for (int page = 0; page < pages; ++page) {
        SendMessageA(handle_, EM_SCROLL, SB_PAGEDOWN, 0);
    }
}

// A window and its controls share one tooltip control, created lazily on the parent, or on the
// window itself when it has none. Deleting first lets a repeated call replace the tip, and an
// empty tip only removes it.
void Win32Peer::setToolTip(std::string_view tip) {
    Win32Peer* owner = parent_ != nullptr ? parent_ : this;
    if (owner->toolTips_ == nullptr) {
        owner->toolTips_ = CreateWindowExA(
            0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, owner->handle_, nullptr, nullptr, nullptr);
    }
    std::string text(tip);
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = owner->handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(handle_);
    tool.lpszText = text.data();
    SendMessageA(owner->toolTips_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    if (!text.empty()) {
        SendMessageA(owner->toolTips_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

// The menu is built anew on each call and attached before the old one is destroyed. The
// accelerator table follows the menu and is rebuilt or cleared with it.
void Win32Peer::setMenu(const Menu* menu) {
    HMENU old = menu_;
    menu_ = menu != nullptr ? buildMenu(*menu) : nullptr;
    SetMenu(handle_, menu_);
    if (old != nullptr) {
        DestroyMenu(old);
    }
    if (accelerator_ != nullptr) {
        DestroyAcceleratorTable(accelerator_);
        accelerator_ = nullptr;
    }
    if (menu != nullptr && menu->accelerator() != nullptr) {
        accelerator_ = buildAccelerator(*menu->accelerator());
    }
}

// Only the pointer to the model is kept, so the model must stay valid while set: the timer reads
// it later.
void Win32Peer::setStatusBar(const StatusBar* bar) {
    statusModel_ = bar;
    if (bar == nullptr) {
        if (statusBar_ != nullptr) {
            KillTimer(handle_, statusDisplayTimer);
            DestroyWindow(statusBar_);
            statusBar_ = nullptr;
            // The canvas grows once the bar is gone, so the client learns of a new size.
            notify(Notification::Kind::resized);
        }
        return;
    }
    if (statusBar_ == nullptr) {
        statusBar_ =
            CreateWindowExA(0, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                            0, 0, 0, handle_, nullptr, nullptr, nullptr);
    }
    const auto& displays = bar->displays();
    // Only memory displays never change by themselves; {memory} needs no timer, while {memory,
    // time} starts the one-second timer.
    const bool changesByItself =
        std::any_of(displays.begin(), displays.end(), [](StatusBar::Display display) {
            return display != StatusBar::Display::memory;
        });
    if (changesByItself) {
        SetTimer(handle_, statusDisplayTimer, 1000, nullptr);
    } else {
        KillTimer(handle_, statusDisplayTimer);
    }
    // The parts are laid out before their texts, because SB_SETTEXTA addresses parts by index.
    layoutStatusBar();
    SendMessageA(statusBar_, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(bar->message().c_str()));
    showStatusDisplays(false);
}

// The displays sit right of the message, in the order they were added.
void Win32Peer::showStatusDisplays(bool changingOnly) {
    const auto& displays = statusModel_->displays();
    for (std::size_t index = 0; index < displays.size(); ++index) {
        // Timer refreshes skip memory displays, whose text is set only through setStatusBar.
        // Display n goes into part n + 1, because part 0 holds the message.
        if (changingOnly && displays[index] == StatusBar::Display::memory) {
            continue;
        }
        const std::string text = statusModel_->displayText(displays[index]);
        SendMessageA(statusBar_, SB_SETTEXTA, index + 1, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

void Win32Peer::layoutStatusBar() {
    if (statusBar_ == nullptr || statusModel_ == nullptr) {
        return;
    }
    // An empty WM_SIZE makes the bar reposition itself along its parent's bottom edge.
    SendMessageA(statusBar_, WM_SIZE, 0, 0);
    // Each display is as wide as the widest text it can show, so none is ever cut.
    HDC dc = GetDC(statusBar_);
    // The texts are measured in the bar's own font, so the widths match what it draws.
    HGDIOBJ oldFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(statusBar_, WM_GETFONT, 0, 0)));
    const auto widthOf = [dc](const char* widest) {
        SIZE size{};
        GetTextExtentPoint32A(dc, widest, lstrlenA(widest), &size);
        constexpr int borders = 16;
        return static_cast<int>(size.cx) + borders;
    };
    std::vector<int> widths;
    for (const StatusBar::Display display : statusModel_->displays()) {
        switch (display) {
        case StatusBar::Display::keyboardState:
            widths.push_back(widthOf("NUM CAPS"));
            break;
        case StatusBar::Display::time:
            widths.push_back(widthOf("00:00:00"));
            break;
        case StatusBar::Display::memory:
            widths.push_back(widthOf("99.999.999 KB frei"));
            break;
        }
    }
    SelectObject(dc, oldFont);
    ReleaseDC(statusBar_, dc);
    RECT client{};
    GetClientRect(handle_, &client);
    // The message takes what the displays leave; the last part reaches the right edge, where
    // the size grip takes its share.
    std::vector<int> edges(widths.size() + 1, -1);
    // Parts are laid out from the right, starting a scroll-bar width in for the size grip. With
    // client 600, SM_CXVSCROLL 17 and widths {80, 70}, the edges are {433, 513, -1}: the message
    // ends at 433, and -1 makes the last part reach the right edge.
    int right = client.right - GetSystemMetrics(SM_CXVSCROLL);
    for (std::size_t index = widths.size(); index > 0; --index) {
        right -= widths[index - 1];
        edges[index - 1] = right;
    }
    SendMessageA(statusBar_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
}

// Every earlier icon is removed by id first, so a call replaces the set and an empty list removes
// all of them.
void Win32Peer::setTrayIcons(const std::vector<TrayIcon>& icons) {
    for (const TrayIcon& icon : trayIcons_) {
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = handle_;
        data.uID = static_cast<UINT>(icon.id);
        Shell_NotifyIconA(NIM_DELETE, &data);
    }
    // The list is kept so that addTrayIcons can add it again for a restarted shell.
    trayIcons_ = icons;
    addTrayIcons();
}

// Without a notification area (no shell running) the program simply shows no tray icon, as on
// Windows; when the shell starts (again) it asks for the icons anew.
void Win32Peer::addTrayIcons() {
    for (const TrayIcon& icon : trayIcons_) {
        NOTIFYICONDATAA data{};
        data.cbSize = sizeof data;
        data.hWnd = handle_;
        data.uID = static_cast<UINT>(icon.id);
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = trayCallbackMessage;
        data.hIcon = icon.icon != nullptr ? iconOf(*icon.icon) : nullptr;
        // Tips longer than szTip are cut, and the result stays null-terminated.
        lstrcpynA(data.szTip, icon.tip.c_str(), sizeof data.szTip);
        Shell_NotifyIconA(NIM_ADD, &data);
    }
}

// Each position of the system menu is enabled or greyed as the model says.
void Win32Peer::setSystemMenu(const SystemMenu& menu) {
    HMENU system = GetSystemMenu(handle_, FALSE);
    if (system == nullptr) {
        return;
    }
    const int count = GetMenuItemCount(system);
    for (int position = 0; position < count; ++position) {
        EnableMenuItem(system, static_cast<UINT>(position),
                       MF_BYPOSITION |
                           (menu.itemEnabledByPosition(position) ? MF_ENABLED : MF_GRAYED));
    }
}

bool Win32Peer::closeGreyed() const {
    HMENU system = GetSystemMenu(handle_, FALSE);
    return system != nullptr && (GetMenuState(system, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

// During a paint this uses the BeginPaint DC; otherwise it takes a window DC and releases it at
// the end. Positions count from the canvas bottom: with canvas 300, origin.y 20 and height 50, the
// top is 230.
void Win32Peer::draw(const DrawObject& object) {
    HDC dc = paintDc_ != nullptr ? paintDc_ : GetDC(handle_);
    const int canvasHeight = canvasSize().height;
    if (const auto* bitmap = std::get_if<BitmapObject>(&object)) {
        const ImageResource* image = bitmap->image;
        if (image != nullptr && !image->pixels.empty()) {
            // Straight from the pixels: a picture read from a file lives only as long as its
            // window draws it, so no bitmap handle is kept for it.
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = image->width;
            // A negative height makes the rows run top-down, and the 32-bit BI_RGB format needs
            // width times height times 4 bytes of pixels.
            info.bmiHeader.biHeight = -image->height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            const int top = canvasHeight - bitmap->origin.y - bitmap->size.height;
            const int oldMode = SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchDIBits(dc, bitmap->origin.x, top, bitmap->size.width, bitmap->size.height, 0, 0,
                          image->width, image->height, image->pixels.data(), &info, DIB_RGB_COLORS,
                          SRCCOPY);
            SetStretchBltMode(dc, oldMode);
        }
    } else if (const auto* text = std::get_if<TextObject>(&object)) {
        HFONT font = nullptr;
        // A font is made only if face, points or cellHeight is set; otherwise the DC's current
        // font is used.
        if (!text->font.face.empty() || text->font.points != 0 || text->font.cellHeight != 0) {
            font = makeFont(text->font);
        }
        HGDIOBJ oldFont = font != nullptr ? SelectObject(dc, font) : nullptr;
        // DT_CALCRECT first measures the text in a wide area; the height it finds then places the
        // text from the bottom. With canvas 300, origin.y 10 and height 16, the top is 274.
        RECT area{text->origin.x, 0, text->origin.x + 10000, canvasHeight};
        SetBkMode(dc, TRANSPARENT);
        DrawTextA(dc, text->text.c_str(), static_cast<int>(text->text.size()), &area,
                  DT_CALCRECT | DT_NOPREFIX);
        const int height = area.bottom - area.top;
        area.top = canvasHeight - text->origin.y - height;
        area.bottom = area.top + height;
        DrawTextA(dc, text->text.c_str(), static_cast<int>(text->text.size()), &area, DT_NOPREFIX);
        if (font != nullptr) {
            SelectObject(dc, oldFont);
            DeleteObject(font);
        }
    }
    if (paintDc_ == nullptr) {
        ReleaseDC(handle_, dc);
    }
}

// The expose notification runs while paintDc_ is set, so the client's draw calls use the paint DC.
// The guard ends the paint even if notify throws, and it clears paintDc_ only if the client has
// not destroyed the peer meanwhile.
void Win32Peer::paint() {
    PAINTSTRUCT paint{};
    paintDc_ = BeginPaint(handle_, &paint);
    struct EndPaintGuard {
        Win32Peer* peer;
        HWND handle;
        PAINTSTRUCT* paint;
        std::shared_ptr<bool> alive;
        ~EndPaintGuard() {
            EndPaint(handle, paint);
            if (*alive) {
                peer->paintDc_ = nullptr;
            }
        }
    } guard{this, handle_, &paint, alive_};
    notify(Notification::Kind::expose);
}

// Only this peer's own controls are handled, and the others are left to default processing. Each
// own control returns 0, even for codes that are ignored.
std::optional<LRESULT> Win32Peer::controlCommand(HWND control, int code) {
    Win32Peer* peer = fromHandle(control);
    if (peer == nullptr || peer->parent_ != this) {
        return std::nullopt;
    }
    switch (peer->controlKind_) {
    case ControlKind::pushButton:
    case ControlKind::defaultPushButton:
    case ControlKind::autoCheckBox:
    case ControlKind::autoRadioButton:
        if (code == BN_CLICKED) {
            peer->notify(Notification::Kind::clicked);
        }
        break;
    case ControlKind::singleLineEdit:
    case ControlKind::multiLineEdit:
        if (code == EN_CHANGE) {
            peer->notify(Notification::Kind::textChanged);
        } else if (code == EN_SETFOCUS) {
            peer->notify(Notification::Kind::focusGained);
        } else if (code == EN_KILLFOCUS) {
            peer->notify(Notification::Kind::focusLost);
        }
        break;
    case ControlKind::dropDownList:
        if (code == CBN_SELCHANGE) {
            peer->notify(Notification::Kind::selectionChanged);
        }
        break;
    case ControlKind::browser:
        if (code == LBN_SELCHANGE) {
            peer->notify(Notification::Kind::selectionChanged);
        }
        break;
    default:
        break;
    }
    return 0;
}

// Matching handle_ covers WM_CTLCOLORDLG for the dialog itself. With no colours set, the system
// default is used. With only a text colour, the text is drawn transparently over the button-face
// brush.
std::optional<LRESULT> Win32Peer::controlColours(HDC dc, HWND control) {
    Win32Peer* peer = control == handle_ ? this : fromHandle(control);
    if (peer == nullptr || (!peer->textColour_ && peer->background_ == nullptr)) {
        return std::nullopt;
    }
    if (peer->textColour_) {
        SetTextColor(dc, *peer->textColour_);
    }
    if (peer->background_ != nullptr) {
        SetBkColor(dc, peer->backgroundColour_);
        return reinterpret_cast<LRESULT>(peer->background_);
    }
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

// Dispatch-range messages go to the client and nothing else; without a client they count as
// handled with 0.
std::optional<LRESULT> Win32Peer::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (routedToDispatch(message)) {
        if (client_ == nullptr) {
            return 0;
        }
        return client_->peerMessage(Message{message, wParam, lParam});
    }
    // Registered once per process by the function-local static.
    static const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    if (message == taskbarCreated && kind_ == Kind::shell) {
        addTrayIcons(); // a restarted shell shows none of the icons it had
        return 0;
    }
    // The short casts keep the coordinates signed, so positions left of or above the client area
    // come out negative.
    const auto position = [lParam] {
        return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    };
    switch (message) {
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        const int code = HIWORD(wParam);
        // A non-zero lParam names the control that sent the command; a zero lParam is a menu or
        // accelerator command, or IDCANCEL from Esc in a dialog.
        if (lParam != 0) {
            return controlCommand(reinterpret_cast<HWND>(lParam), code);
        }
        if (kind_ != Kind::shell && id == IDCANCEL) {
            notify(Notification::Kind::closeRequested); // Esc in a dialog
            return 0;
        }
        notify(Notification(Notification::Kind::menuCommand, id));
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of a system command's wParam are masked off before comparing.
        if ((wParam & 0xFFF0) == SC_CLOSE && closeGreyed()) {
            return 0; // a greyed Close item refuses the close box and Alt+F4
        }
        return std::nullopt;
    case WM_CLOSE:
        notify(Notification::Kind::closeRequested);
        return 0;
    case WM_ENTERSIZEMOVE:
    case WM_ENTERMENULOOP:
        // The count lets the destructor balance loops that get no exit message.
        ++systemLoops_; // the system moves, sizes or tracks in a loop of its own
        enterNativeModalLoop();
        return std::nullopt;
    case WM_EXITSIZEMOVE:
    case WM_EXITMENULOOP:
        // An exit without a matching enter is ignored.
        if (systemLoops_ > 0) {
            --systemLoops_;
            leaveNativeModalLoop();
        }
        return std::nullopt;
    case WM_MOVE:
        notify(Notification::Kind::moved);
        return 0;
    case WM_SIZE: {
        // The flag is copied because the client may destroy the peer during notify. The status bar
        // is laid out first, so that canvasSize already accounts for the bar when the client asks
        // for it.
        const auto alive = alive_;
        layoutStatusBar();
        notify(Notification::Kind::resized);
        if (*alive) {
            invalidate();
        }
        return 0;
    }
    case WM_PAINT:
        paint();
        return 0;
    case WM_TIMER:
        // Other timers are left to default processing.
        if (wParam != statusDisplayTimer || statusModel_ == nullptr) {
            return std::nullopt;
        }
        showStatusDisplays(true);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        Notification notification(Notification::Kind::mouseButtonDown);
        const POINT at = position();
        // The y coordinate is flipped: on a canvas 300 high, a click at y 40 gives 260.
        notification.mouse.position = {at.x, canvasSize().height - at.y};
        notification.mouse.rightButton = message == WM_RBUTTONDOWN;
        notification.mouse.controlKey = (wParam & MK_CONTROL) != 0;
        notify(notification);
        return 0;
    }
    case trayCallbackMessage: {
        const auto event = static_cast<UINT>(lParam);
        // Only shell windows react, and only to button-up and left double-click events; wParam
        // carries the icon's id.
        if (kind_ != Kind::shell ||
            (event != WM_LBUTTONUP && event != WM_RBUTTONUP && event != WM_LBUTTONDBLCLK)) {
            return std::nullopt;
        }
        Notification notification(Notification::Kind::trayIconClicked);
        notification.tray.iconId = static_cast<int>(wParam);
        notification.tray.rightButton = event == WM_RBUTTONUP;
        notification.tray.doubleClick = event == WM_LBUTTONDBLCLK;
        notify(notification);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORDLG:
        return controlColours(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_ERASEBKGND:
        // Only shell windows paint their own background; dialogs and controls get their colours
        // through the WM_CTLCOLOR messages. Returning 1 tells the system that the background is
        // erased.
        if (kind_ == Kind::shell && background_ != nullptr) {
            RECT client{};
            GetClientRect(handle_, &client);
            FillRect(reinterpret_cast<HDC>(wParam), &client, background_);
            return 1;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

} // namespace varo::platform::gui::win32

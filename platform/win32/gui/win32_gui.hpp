#pragma once
// The Win32 backend of the window system: every window and control is a real Win32 window.
//
// Shell windows are windows of our class "SHELLWINDOW"; dialogs and child windows are built
// with CreateDialogIndirectParamA from templates made in memory from the resources, always
// modeless: a modal dialog's loop is the toolkit's own. Window procedures catch every exception
// at their boundary and hand it to the loop, which rethrows it at its next step.
#include "platform/gui/backend.hpp"
#include "platform/gui/menu.hpp"
#include "platform/gui/shell_window.hpp"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varo::platform::gui::win32 {

// The tray icon's callback message, private to the shell window class.
inline constexpr UINT trayCallbackMessage = WM_USER + 1;

// Messages by number that reach the widget's dispatch handler: the serial receive
// notification (WM_COMMNOTIFY, which Windows itself no longer sends) and the application range.
inline bool routedToDispatch(UINT number) {
    return number == 0x44 || (number >= WM_APP && number <= 0xBFFF);
}

// The shell window's own timer that refreshes the status bar's keyboard and time displays.
inline constexpr UINT_PTR statusDisplayTimer = 0x5642;

class Win32Peer final : public Peer {
  public:
    enum class Kind { shell, dialog, childWindow, control };

    Win32Peer(Kind kind, HWND handle, Win32Peer* parent, ControlKind controlKind);
    ~Win32Peer() override;
    static Win32Peer* fromHandle(HWND handle);

    // Wraps the controls of a dialog built from this template.
    void adoptControls(const DialogTemplate& dialog);

    HWND handle() const { return handle_; }
    Kind kind() const { return kind_; }
    ControlKind controlKind() const { return controlKind_; }
    HACCEL accelerator() const { return accelerator_; }
    bool dialogKeys() const { return dialogKeys_; }
    std::uintptr_t nativeHandle() const override {
        return reinterpret_cast<std::uintptr_t>(handle_);
    }

    void setClient(PeerClient* client) override { client_ = client; }
    Peer* control(int id) override;
    std::string text() const override;
    void setText(std::string_view text) override;
    Rect bounds() const override;
    void setBounds(const Rect& bounds) override;
    Dimension canvasSize() const override;
    void show(ShowState state) override;
    bool visible() const override;
    bool iconic() const override { return IsIconic(handle_) != FALSE; }
    bool zoomed() const override { return IsZoomed(handle_) != FALSE; }
    void toTop() override;
    void setEnabled(bool enabled) override { EnableWindow(handle_, enabled ? TRUE : FALSE); }
    bool enabled() const override { return IsWindowEnabled(handle_) != FALSE; }
    void setFocus() override { SetFocus(handle_); }
    bool focused() const override { return GetFocus() == handle_; }
    void setStyle(std::uint32_t style, std::uint32_t exStyle) override;
    void setFont(const Font* font) override;
    void setColours(std::optional<Colour> text, std::optional<Colour> background) override;
    void setImage(const ImageResource* image) override;
    void setIcons(const ImageResource* large, const ImageResource* small) override;
    void setDialogKeys(bool on) override { dialogKeys_ = on; }
    bool checked() const override;
    void setChecked(bool checked) override;
    void setItems(const std::vector<std::string>& items) override;
    int selectedIndex() const override;
    void select(int index) override;
    std::pair<int, int> selection() const override;
    void setSelection(int start, int end) override;
    void scrollPages(int pages) override;
    void setToolTip(std::string_view tip) override;
    void setMenu(const Menu* menu) override;
    void setStatusBar(const StatusBar* bar) override;
    void setTrayIcons(const std::vector<TrayIcon>& icons) override;
    void setSystemMenu(const SystemMenu& menu) override;
    void invalidate() override { InvalidateRect(handle_, nullptr, TRUE); }
    void draw(const DrawObject& object) override;

    // Called by the window procedures; what they return is the message's result, if handled.
    std::optional<LRESULT> handle(UINT message, WPARAM wParam, LPARAM lParam);

  private:
    void notify(const Notification& notification);
    void notify(Notification::Kind kind) { notify(Notification(kind)); }
    std::optional<LRESULT> controlCommand(HWND control, int code);
    std::optional<LRESULT> controlColours(HDC dc, HWND control);
    void paint();
    void layoutStatusBar();
    void addTrayIcons();
    void showStatusDisplays(bool changingOnly);
    int statusBarHeight() const;
    bool closeGreyed() const;
    void subclass();
    static LRESULT CALLBACK controlProcedure(HWND, UINT, WPARAM, LPARAM);

    Kind kind_;
    HWND handle_;
    Win32Peer* parent_;
    ControlKind controlKind_;
    PeerClient* client_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::vector<std::unique_ptr<Win32Peer>> controls_;
    WNDPROC originalProcedure_ = nullptr;
    HMENU menu_ = nullptr;
    HACCEL accelerator_ = nullptr;
    HWND statusBar_ = nullptr;
    const StatusBar* statusModel_ = nullptr;
    HWND toolTips_ = nullptr;
    std::vector<TrayIcon> trayIcons_;
    HFONT font_ = nullptr;
    std::optional<COLORREF> textColour_;
    HBRUSH background_ = nullptr;
    COLORREF backgroundColour_ = 0;
    bool dialogKeys_ = false;
    HDC paintDc_ = nullptr;
    int systemLoops_ = 0; // the system's move, size or menu loops on this window that run now
};

class Win32Backend final : public Backend {
  public:
    Win32Backend();
    ~Win32Backend() override;

    std::unique_ptr<Peer> createShell(Peer* owner) override;
    std::unique_ptr<Peer> createDialog(PeerKind kind, const DialogTemplate& dialog,
                                       Peer* owner) override;
    int messageBox(Peer* owner, std::string_view caption, std::string_view text,
                   unsigned type) override;
    void messageBeep(unsigned type) override;
    Dimension screenSize() const override;
    KeyboardLocks keyboardLocks() const override;
    bool pumpNative() override;
    void idle(const IdleContext& context) override;
    void waitForEvent(std::optional<std::chrono::nanoseconds> deadline) override;
    void wake(detail::Inbox& inbox) override;
    std::optional<std::intptr_t> sendNative(std::uintptr_t handle, const Message& message) override;
    bool serviceNativeSends() override;

  private:
    bool translate(MSG& message);
};

// Icons and bitmaps made from the pixels of a resource, kept for the program's life (the
// resources are the program's own static data).
HICON iconOf(const ImageResource& image);
HBITMAP bitmapOf(const ImageResource& image);

// The in-memory DLGTEMPLATE of a dialog; kind decides the styles of a child window.
std::vector<WORD> dialogTemplate(const DialogTemplate& dialog, bool child);

// A menu bar built from the menu's items with their state.
HMENU buildMenu(const Menu& menu);
HACCEL buildAccelerator(const Accelerator& accelerator);

// Windows-1252 texts of the programs to and from the wide texts of templates.
std::wstring wide(std::string_view text);

// The procedures of our windows.
LRESULT CALLBACK shellProcedure(HWND, UINT, WPARAM, LPARAM);
INT_PTR CALLBACK dialogProcedure(HWND, UINT, WPARAM, LPARAM);
// Runs a window procedure's work; an exception is handed to the loop, and the message then
// counts as handled with the result 0.
// A native modal loop begins or ends on this thread; while one runs, the toolkit's timers,
// queued events and sends are handled from a thread timer.
void enterNativeModalLoop();
void leaveNativeModalLoop();

std::optional<LRESULT> guarded(const std::function<std::optional<LRESULT>()>& work);

} // namespace varo::platform::gui::win32

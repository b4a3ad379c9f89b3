#pragma once
// The interface between the portable toolkit and a window-system backend.
//
// Every window and control of the toolkit has a peer in the backend (a native window on Win32,
// a record of state in the headless backend). What the user can change lives in the peer and is
// read from it: texts, positions and sizes, the show state, check marks, list selections, edit
// selections, the focus. What only the program sets lives in the portable objects and is pushed
// to the peer to be rendered: fonts, colours, images, menus, the status bar, tray icons,
// styles. Timers, posted input and sends from other threads are the portable dispatcher's.
//
// A peer reports what happens to it through its client (the portable object), synchronously,
// as Windows sends its messages: a text set by the program raises a text change, a new
// position a move. A backend that is entered from native callbacks (a window procedure) catches
// every exception at that boundary and gives it to Dispatcher::deferException
// (common/gui/dispatcher.hpp); the loop rethrows it at its next step, so nothing escapes through
// native frames.
#include "platform/gui/events.hpp"
#include "platform/gui/geometry.hpp"
#include "platform/gui/graphics.hpp"
#include "platform/gui/resources.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varo::platform::gui {

namespace detail {
struct Inbox;
}

class Menu;
class StatusBar;
class SystemMenu;
class DialogWindow;
class Widget;

// Show states, with the values Windows gives them.
enum class ShowState { hide = 0, normal = 1, minimized = 2, maximized = 3, restore = 9 };

struct Notification {
    enum class Kind {
        moved,
        resized,
        textChanged, // an edit's text changed
        clicked,     // a button was clicked
        selectionChanged,
        focusGained,
        focusLost,
        closeRequested, // close box, Alt+F4, system menu
        menuCommand,
        trayIconClicked,
        mouseButtonDown,
        expose,
    };
    explicit Notification(Kind what, int commandId = 0) : kind(what), id(commandId) {}
    Kind kind;
    int id; // the command id of a menu command
    MouseEvent mouse;
    TrayIconEvent tray;
};

// The portable object behind a peer.
class PeerClient {
  public:
    virtual void peerNotify(const Notification& notification) = 0;
    // A message by number that the native window received (a send from another thread): the
    // widget's dispatch handler answers it.
    virtual std::intptr_t peerMessage(const Message& message) = 0;

  protected:
    ~PeerClient() = default;
};

struct TrayIcon {
    int id = 0;
    const ImageResource* icon = nullptr;
    std::string tip;
};

class Peer {
  public:
    virtual ~Peer() = default; // destroys the native window and its children

    virtual void setClient(PeerClient* client) = 0;
    // The native window that other threads send messages to; 0 when sends go through the
    // toolkit's own queue.
    virtual std::uintptr_t nativeHandle() const { return 0; }
    // The peer of a control of a dialog or child window, by its id; nullptr when none.
    virtual Peer* control(int id) = 0;

    virtual std::string text() const = 0;
    virtual void setText(std::string_view text) = 0;

    // Native orientation, pixels: relative to the parent's canvas for child windows and
    // controls, to the screen for top-level windows.
    virtual Rect bounds() const = 0;
    virtual void setBounds(const Rect& bounds) = 0;
    // The area that children and drawing use (the client area less the status bar).
    virtual Dimension canvasSize() const = 0;

    virtual void show(ShowState state) = 0;
    virtual bool visible() const = 0;
    virtual bool iconic() const = 0;
    virtual bool zoomed() const = 0;
    virtual void toTop() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setFocus() = 0;
    virtual bool focused() const = 0;

    virtual void setStyle(std::uint32_t style, std::uint32_t exStyle) = 0;
    virtual void setFont(const Font* font) = 0;
    virtual void setColours(std::optional<Colour> text, std::optional<Colour> background) = 0;
    virtual void setImage(const ImageResource* image) = 0; // static icon or bitmap control
    virtual void setIcons(const ImageResource* large, const ImageResource* small) = 0;
    virtual void setDialogKeys(bool on) = 0;

    // Buttons and lists.
    virtual bool checked() const = 0;
    virtual void setChecked(bool checked) = 0;
    virtual void setItems(const std::vector<std::string>& items) = 0;
    virtual int selectedIndex() const = 0; // -1 when nothing is selected
    virtual void select(int index) = 0;
    // Edits: selection as start and end position.
    virtual std::pair<int, int> selection() const = 0;
    virtual void setSelection(int start, int end) = 0;
    virtual void scrollPages(int pages) = 0;
    virtual void setToolTip(std::string_view tip) = 0;

    // Shell windows.
    virtual void setMenu(const Menu* menu) = 0;          // also after a change of the menu's state
    virtual void setStatusBar(const StatusBar* bar) = 0; // nullptr: no status bar
    virtual void setTrayIcons(const std::vector<TrayIcon>& icons) = 0;
    virtual void setSystemMenu(const SystemMenu& menu) = 0;

    // Drawing: the canvas is painted in expose handlers; invalidate asks for one.
    virtual void invalidate() = 0;
    virtual void draw(const DrawObject& object) = 0;
};

enum class PeerKind { shell, dialog, childWindow };

// Message box types and answers, with the values Windows gives them.
namespace box {
inline constexpr unsigned ok = 0x00;
inline constexpr unsigned yesNo = 0x04;
inline constexpr unsigned iconError = 0x10;
inline constexpr unsigned iconQuestion = 0x20;
inline constexpr unsigned iconInformation = 0x40;
inline constexpr int idOk = 1;
inline constexpr int idCancel = 2;
inline constexpr int idYes = 6;
inline constexpr int idNo = 7;
} // namespace box

// The lock keys of the keyboard that are switched on.
struct KeyboardLocks {
    bool numLock = false;
    bool capsLock = false;
};

// What a blocking loop waits for when it has nothing to do.
struct IdleContext {
    DialogWindow* modalDialog = nullptr; // the modal dialog whose loop waits, if any
    // The steady time (of the installed clock) at which the next timer is due, if any.
    std::optional<std::chrono::nanoseconds> nextTimer;
};

class Backend {
  public:
    virtual ~Backend() = default;

    // A shell window, or a dialog or child window built from its template. owner is the
    // owner's peer (the parent's for a child window) or nullptr.
    virtual std::unique_ptr<Peer> createShell(Peer* owner) = 0;
    virtual std::unique_ptr<Peer> createDialog(PeerKind kind, const DialogTemplate& dialog,
                                               Peer* owner) = 0;

    // A modal message box; the answer is the id of the button chosen. Events keep being
    // processed while it is shown.
    virtual int messageBox(Peer* owner, std::string_view caption, std::string_view text,
                           unsigned type) = 0;

    // The system's sound for a message box of this type (MB_ICON... values; 0xFFFFFFFF the
    // simple beep).
    virtual void messageBeep(unsigned type) = 0;
    virtual Dimension screenSize() const = 0;
    virtual KeyboardLocks keyboardLocks() const = 0;

    // Handles input that waits in the native queue; true when it handled something.
    virtual bool pumpNative() = 0;
    // A blocking loop has nothing to do: wait for input, a send from another thread, or the
    // next timer (context.nextTimer), then return. May throw when nothing can ever come.
    virtual void idle(const IdleContext& context) = 0;
    // Sleeps until native input or a send from another thread arrives, or until the deadline
    // (steady time of the installed clock; none: no limit), whichever comes first; handles
    // nothing. On a clock other than the system clock it sleeps that clock up to the deadline.
    virtual void waitForEvent(std::optional<std::chrono::nanoseconds> deadline) = 0;
    // Called from any thread when a send for the GUI thread of this inbox was queued.
    virtual void wake(detail::Inbox& inbox) = 0;
    // A send from another thread to a peer's native window (Peer::nativeHandle), as the
    // system's own synchronous send; nothing when this message goes through the toolkit's queue.
    virtual std::optional<std::intptr_t> sendNative(std::uintptr_t, const Message&) {
        return std::nullopt;
    }
    // Handles the native sends from other threads that wait; true when there was one.
    virtual bool serviceNativeSends() { return false; }
};

// The backend in use: the one installed, else the platform's default.
Backend& backend();
void setBackend(Backend* backend); // nullptr restores the default
Backend& defaultBackend();

} // namespace varo::platform::gui

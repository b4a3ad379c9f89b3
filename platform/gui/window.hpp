#pragma once
// Windows and controls of the toolkit, the classes the programs' own windows derive from.
//
// A Widget is anything with a peer in the backend: windows and controls. A Window answers the
// toolkit's events through virtual handlers named after them; a program's window overrides the
// ones it answers. Controls report their events to the window that holds them.
//
// Lifetime: a window is built (its peer made) by its constructor and ends with endWindow(),
// endDialog(), a granted close request, or the end of its owner; the C++ object lives on until
// its owner releases it and answers with defaults meanwhile. A window that the program holds
// by shared_ptr may call keepWhileOpen(): the toolkit then holds it too until it has ended,
// and keeps it alive while one of its handlers runs.
#include "platform/gui/backend.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/gui/events.hpp"
#include "platform/gui/geometry.hpp"
#include "platform/gui/graphics.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varo::platform::gui {

class Control;
class Window;

class Widget : private PeerClient {
  public:
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;
    virtual ~Widget();

    // The class name the toolkit registers the class under ("SHELLWINDOW", "SINGLELINEEDIT");
    // a program's class that needs its own name overrides it.
    virtual std::string className() const = 0;

    // Built and not yet ended.
    bool exists() const { return peer_ != nullptr; }
    Peer* peer() const { return peer_; }

    // Caption of a window, text of a control.
    std::string caption() const;
    void setCaption(std::string_view text);

    Point origin() const;
    void setOrigin(Point origin);
    Dimension size() const;
    void setSize(Dimension size); // keeps the origin (the lower-left corner) in place

    void show(ShowState state = ShowState::normal) { doShow(state); }
    void hide() { doShow(ShowState::hide); }
    bool isVisible() const;
    void enable();
    void disable();
    bool isEnabled() const;
    void setFocus();
    bool hasFocus() const;

    void setFont(const Font& font);
    const std::optional<Font>& font() const { return font_; }
    void setTextColour(Colour colour);
    void setBackground(Colour colour);
    std::optional<Colour> textColour() const { return textColour_; }
    std::optional<Colour> background() const { return background_; }

    const HyperLabel& hyperLabel() const { return hyperLabel_; }
    void setHyperLabel(HyperLabel label) { hyperLabel_ = std::move(label); }

    // A window message: the widget's handler of every message sent to it by number. The
    // default handles none and answers 0.
    virtual std::intptr_t dispatch(const Message& message);
    // The widget as other threads see it, for synchronous sends.
    MessageTarget messageTarget() const { return MessageTarget(endpoint_); }
    // A message handled at once when called on the widget's own thread; from another thread
    // it waits until the widget's thread has handled it.
    std::intptr_t sendMessage(unsigned number, std::uintptr_t wParam, std::intptr_t lParam) const {
        return messageTarget().send(number, wParam, lParam);
    }

    // A strong reference that keeps the window object alive while the toolkit calls into it;
    // empty for windows the program does not hold by shared_ptr.
    virtual std::shared_ptr<void> keepAlive() = 0;

  protected:
    Widget();
    void attachPeer(Peer* peer);
    void detachPeer();
    virtual void doShow(ShowState state);
    virtual bool isChild() const = 0;
    virtual int referenceHeight() const; // height that origins are measured in
    virtual void notified(const Notification& notification) = 0;

  private:
    void peerNotify(const Notification& notification) final;
    std::intptr_t peerMessage(const Message& message) final;

    Peer* peer_ = nullptr;
    std::shared_ptr<MessageTarget::Endpoint> endpoint_;
    std::optional<Font> font_;
    std::optional<Colour> textColour_;
    std::optional<Colour> background_;
    HyperLabel hyperLabel_;
};

class SystemMenu {
  public:
    // Restore, Move, Size, Minimize, Maximize, a separator, Close: the system menu of a
    // top-level window, by position as Windows numbers it.
    static constexpr int closePosition = 6;
    void enableItemByPosition(int position, bool enabled);
    bool itemEnabledByPosition(int position) const;
    const std::vector<std::string>& captions() const;

  private:
    friend class Window;
    Window* window_ = nullptr;
    std::vector<bool> enabled_ = std::vector<bool>(7, true);
};

class Window : public Widget, public std::enable_shared_from_this<Window> {
  public:
    ~Window() override;

    Window* owner() const { return owner_; }

    // --- Events; the defaults do what the toolkit does without a handler ------------------
    // A close request (close box, Alt+F4, endWindow(true)): true lets the window close.
    virtual bool queryClose();
    // The window is closing (after a granted request, or endWindow()); then it ends.
    virtual void close();
    virtual void move(const MoveEvent& event);
    virtual void resize(const ResizeEvent& event);
    // A menu command, or (event nullptr) a command that the program raises itself; point is
    // the optional second argument (a screen point).
    virtual void menuCommand(const MenuCommandEvent* event, std::optional<Point> point);
    virtual void timer();
    // The canvas must be painted.
    virtual void expose();
    virtual void mouseButtonDown(const MouseEvent& event);
    // A button of the window was clicked; the default calls the handler bound to its id.
    virtual void buttonClick(Control& button);
    virtual void editChange(Control& edit);
    virtual void editFocusChange(const FocusChangeEvent& event);
    virtual void trayIconClicked(const TrayIconEvent& event);

    // --- Operations ----------------------------------------------------------------------
    // Ends the window: with closeRequest, as the user's close request (queryClose decides);
    // without, at once (close, then the end).
    void endWindow(bool closeRequest = false);
    // Ends the window and everything it owns at once, without events (DESTROY).
    void destroy();
    void toTop();
    bool isIconic() const;
    bool isZoomed() const;
    // The size of the area that child windows and drawing use.
    Dimension canvasArea() const;
    void setIcon(const Icon& icon);
    void setIconSm(const Icon& icon);
    const Icon* icon() const { return icon_.get(); }
    const Icon* iconSm() const { return iconSm_.get(); }
    // The alternative dialog keyboard mode (Tab and arrow keys move between controls).
    void enableDialogKeys(bool on);
    bool dialogKeys() const { return dialogKeys_; }
    std::uint32_t style() const { return style_; }
    void setStyle(std::uint32_t bits, bool on);
    SystemMenu& systemMenu() { return systemMenu_; }

    // A timer that calls timer() every interval (once with oneShot); 0 removes it.
    void registerTimer(double seconds, bool oneShot = false);

    void invalidate();
    void draw(const DrawObject& object);

    // Binds the control with this id of the window's resource to a new object of class C
    // (constructed from the window, the id, the name and the further arguments).
    template <class C, class... Args> C& bind(int id, std::string_view name, Args&&... args) {
        auto control = std::make_unique<C>(*this, id, name, std::forward<Args>(args)...);
        C& result = *control;
        adoptControl(std::move(control));
        return result;
    }
    Control* control(int id) const;
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }
    // The handler for clicks of the button with this id (the default buttonClick calls it);
    // it replaces an earlier one.
    void onButton(int id, std::function<void()> handler);

    void keepWhileOpen();
    std::shared_ptr<void> keepAlive() override;

  protected:
    explicit Window(Window* owner);
    // Makes the peer; the constructors of the window kinds call it.
    void build(std::unique_ptr<Peer> peer, std::uint32_t style);
    // The window has ended (its peer is gone).
    virtual void ended() {}
    bool isChild() const override { return false; }
    void notified(const Notification& notification) override;
    void handleCloseRequest();

  private:
    friend class Control;
    friend class SystemMenu;
    void adoptControl(std::unique_ptr<Control> control);
    Peer* peerOfControl(int id) const;

    Window* owner_;
    std::vector<Window*> ownedWindows_;
    std::unique_ptr<Peer> ownPeer_;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::pair<int, std::function<void()>>> buttonHandlers_;
    std::shared_ptr<const Icon> icon_;
    std::shared_ptr<const Icon> iconSm_;
    std::uint32_t style_ = 0;
    bool dialogKeys_ = false;
    SystemMenu systemMenu_;
    std::shared_ptr<Window> keptOpen_;
};

} // namespace varo::platform::gui

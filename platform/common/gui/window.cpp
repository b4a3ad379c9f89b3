#include "platform/gui/window.hpp"

#include "platform/common/gui/dispatcher.hpp"
#include "platform/gui/controls.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace varo::platform::gui {

// --- Widget --------------------------------------------------------------------------------

Widget::Widget() : endpoint_(std::make_shared<MessageTarget::Endpoint>()) {
    endpoint_->thread = std::this_thread::get_id();
    endpoint_->inbox = detail::Dispatcher::current().inbox();
}

Widget::~Widget() {
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->widget = nullptr;
}

void Widget::attachPeer(Peer* peer) {
    peer_ = peer;
    peer_->setClient(this);
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->widget = this;
    endpoint_->nativeHandle = peer->nativeHandle();
}

void Widget::detachPeer() {
    if (peer_ != nullptr) {
        peer_->setClient(nullptr);
        peer_ = nullptr;
    }
    std::lock_guard lock(endpoint_->mutex);
    endpoint_->widget = nullptr;
    endpoint_->nativeHandle = 0;
}

void Widget::peerNotify(const Notification& notification) {
    auto keep = keepAlive();
    // A control's events run the handlers of the window that holds it.
    const auto* control = dynamic_cast<const Control*>(this);
    Widget& self = control != nullptr ? static_cast<Widget&>(control->ownerWindow()) : *this;
    invokeHandler(self, [&] { notified(notification); });
}

std::intptr_t Widget::peerMessage(const Message& message) {
    auto keep = keepAlive();
    std::intptr_t result = 0;
    invokeHandler(*this, [&] { result = dispatch(message); });
    return result;
}

std::string Widget::caption() const {
    return peer_ ? peer_->text() : std::string();
}

void Widget::setCaption(std::string_view text) {
    if (peer_) {
        peer_->setText(text);
    }
}

int Widget::referenceHeight() const {
    return backend().screenSize().height;
}

Point Widget::origin() const {
    if (!peer_) {
        return {};
    }
    const Rect bounds = peer_->bounds();
    return {bounds.left, referenceHeight() - (bounds.top + bounds.height)};
}

void Widget::setOrigin(Point origin) {
    if (!peer_) {
        return;
    }
    Rect bounds = peer_->bounds();
    bounds.left = origin.x;
    bounds.top = referenceHeight() - origin.y - bounds.height;
    peer_->setBounds(bounds);
}

Dimension Widget::size() const {
    if (!peer_) {
        return {};
    }
    const Rect bounds = peer_->bounds();
    return {bounds.width, bounds.height};
}

void Widget::setSize(Dimension size) {
    if (!peer_) {
        return;
    }
    Rect bounds = peer_->bounds();
    bounds.top += bounds.height - size.height;
    bounds.width = size.width;
    bounds.height = size.height;
    peer_->setBounds(bounds);
}

void Widget::doShow(ShowState state) {
    if (peer_) {
        peer_->show(state);
    }
}

bool Widget::isVisible() const {
    return peer_ && peer_->visible();
}

void Widget::enable() {
    if (peer_) {
        peer_->setEnabled(true);
    }
}

void Widget::disable() {
    if (peer_) {
        peer_->setEnabled(false);
    }
}

bool Widget::isEnabled() const {
    return peer_ && peer_->enabled();
}

void Widget::setFocus() {
    if (peer_) {
        peer_->setFocus();
    }
}

bool Widget::hasFocus() const {
    return peer_ && peer_->focused();
}

void Widget::setFont(const Font& font) {
    font_ = font;
    if (peer_) {
        peer_->setFont(&*font_);
    }
}

void Widget::setTextColour(Colour colour) {
    textColour_ = colour;
    if (peer_) {
        peer_->setColours(textColour_, background_);
    }
}

void Widget::setBackground(Colour colour) {
    background_ = colour;
    if (peer_) {
        peer_->setColours(textColour_, background_);
    }
}

std::intptr_t Widget::dispatch(const Message&) {
    return 0;
}

// --- SystemMenu ----------------------------------------------------------------------------

const std::vector<std::string>& SystemMenu::captions() const {
    static const std::vector<std::string> names{"&Restore",  "&Move", "&Size",         "Mi&nimize",
                                                "Ma&ximize", "",      "&Close\tAlt+F4"};
    return names;
}

void SystemMenu::enableItemByPosition(int position, bool enabled) {
    if (position < 0 || position >= static_cast<int>(enabled_.size())) {
        return;
    }
    enabled_[static_cast<std::size_t>(position)] = enabled;
    if (window_ != nullptr && window_->peer() != nullptr) {
        window_->peer()->setSystemMenu(*this);
    }
}

bool SystemMenu::itemEnabledByPosition(int position) const {
    return position >= 0 && position < static_cast<int>(enabled_.size()) &&
           enabled_[static_cast<std::size_t>(position)];
}

// --- Window --------------------------------------------------------------------------------

Window::Window(Window* owner) : owner_(owner) {
    systemMenu_.window_ = this;
    if (owner_ != nullptr) {
        owner_->ownedWindows_.push_back(this);
    }
}

Window::~Window() {
    destroy();
    for (Window* owned : ownedWindows_) {
        owned->owner_ = nullptr;
    }
    if (owner_ != nullptr) {
        std::erase(owner_->ownedWindows_, this);
    }
}

void Window::build(std::unique_ptr<Peer> peer, std::uint32_t style) {
    ownPeer_ = std::move(peer);
    style_ = style;
    attachPeer(ownPeer_.get());
}

void Window::destroy() {
    if (!ownPeer_) {
        return;
    }
    const auto owned = ownedWindows_;
    for (Window* window : owned) {
        window->destroy();
    }
    detail::Dispatcher::current().removeTimer(*this);
    for (auto& control : controls_) {
        control->ownerEnded();
    }
    detachPeer();
    ownPeer_.reset();
    ended();
    if (keptOpen_) {
        // Released at the loop's next step, not while a handler of the window may still run.
        detail::Dispatcher::current().post([keep = std::move(keptOpen_)] {});
    }
}

void Window::keepWhileOpen() {
    if (exists()) {
        keptOpen_ = shared_from_this();
    }
}

std::shared_ptr<void> Window::keepAlive() {
    return weak_from_this().lock();
}

bool Window::queryClose() {
    return true;
}
void Window::close() {}
void Window::move(const MoveEvent&) {}
void Window::resize(const ResizeEvent&) {}
void Window::menuCommand(const MenuCommandEvent*, std::optional<Point>) {}
void Window::timer() {}
void Window::expose() {}
void Window::mouseButtonDown(const MouseEvent&) {}
void Window::editChange(Control&) {}
void Window::editFocusChange(const FocusChangeEvent&) {}
void Window::trayIconClicked(const TrayIconEvent&) {}

void Window::buttonClick(Control& button) {
    for (auto& [id, handler] : buttonHandlers_) {
        if (id == button.id()) {
            handler();
            return;
        }
    }
}

void Window::onButton(int id, std::function<void()> handler) {
    for (auto& [boundId, bound] : buttonHandlers_) {
        if (boundId == id) {
            bound = std::move(handler);
            return;
        }
    }
    buttonHandlers_.emplace_back(id, std::move(handler));
}

void Window::notified(const Notification& notification) {
    using Kind = Notification::Kind;
    switch (notification.kind) {
    case Kind::moved:
        move(MoveEvent{origin()});
        break;
    case Kind::resized:
        resize(ResizeEvent{size()});
        break;
    case Kind::closeRequested:
        handleCloseRequest();
        break;
    case Kind::menuCommand: {
        const MenuCommandEvent event{notification.id};
        menuCommand(&event, std::nullopt);
        break;
    }
    case Kind::trayIconClicked:
        trayIconClicked(notification.tray);
        break;
    case Kind::mouseButtonDown:
        mouseButtonDown(notification.mouse);
        break;
    case Kind::expose:
        expose();
        break;
    default:
        break;
    }
}

void Window::handleCloseRequest() {
    if (!exists() || !queryClose()) {
        return;
    }
    close();
    destroy();
}

void Window::endWindow(bool closeRequest) {
    if (!exists()) {
        return;
    }
    if (closeRequest) {
        handleCloseRequest();
        return;
    }
    close();
    destroy();
}

void Window::toTop() {
    if (peer()) {
        peer()->toTop();
    }
}

bool Window::isIconic() const {
    return peer() && peer()->iconic();
}
bool Window::isZoomed() const {
    return peer() && peer()->zoomed();
}
Dimension Window::canvasArea() const {
    return peer() ? peer()->canvasSize() : Dimension{};
}

void Window::setIcon(const Icon& icon) {
    icon_ = std::make_shared<const Icon>(icon);
    if (peer()) {
        peer()->setIcons(&icon_->resource(), iconSm_ ? &iconSm_->resource() : nullptr);
    }
}

void Window::setIconSm(const Icon& icon) {
    iconSm_ = std::make_shared<const Icon>(icon);
    if (peer()) {
        peer()->setIcons(icon_ ? &icon_->resource() : nullptr, &iconSm_->resource());
    }
}

void Window::enableDialogKeys(bool on) {
    dialogKeys_ = on;
    if (peer()) {
        peer()->setDialogKeys(on);
    }
}

void Window::setStyle(std::uint32_t bits, bool on) {
    style_ = on ? (style_ | bits) : (style_ & ~bits);
    if (peer()) {
        peer()->setStyle(style_, 0);
    }
}

void Window::registerTimer(double seconds, bool oneShot) {
    detail::Dispatcher& dispatcher = detail::Dispatcher::current();
    if (seconds <= 0 || !exists()) {
        dispatcher.removeTimer(*this);
        return;
    }
    const auto interval = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(seconds));
    dispatcher.setTimer(*this, interval, oneShot);
}

void Window::invalidate() {
    if (peer()) {
        peer()->invalidate();
    }
}

void Window::draw(const DrawObject& object) {
    if (peer()) {
        peer()->draw(object);
    }
}

Peer* Window::peerOfControl(int id) const {
    return ownPeer_ ? ownPeer_->control(id) : nullptr;
}

void Window::adoptControl(std::unique_ptr<Control> control) {
    controls_.push_back(std::move(control));
}

Control* Window::control(int id) const {
    for (const auto& control : controls_) {
        if (control->id() == id) {
            return control.get();
        }
    }
    return nullptr;
}

} // namespace varo::platform::gui

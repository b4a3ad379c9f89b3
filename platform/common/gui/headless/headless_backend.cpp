#include "platform/clock.hpp"
#include "platform/common/gui/dispatcher.hpp"
#include "platform/common/gui/headless/headless_peer.hpp"

#include <algorithm>

namespace varo::platform::gui::headless {

HeadlessBackend::HeadlessBackend(Operator& op) : operator_(op) {}
HeadlessBackend::~HeadlessBackend() = default;

std::unique_ptr<Peer> HeadlessBackend::createShell(Peer*) {
    auto peer = std::make_unique<HeadlessPeer>(*this, HeadlessPeer::Kind::shell, nullptr);
    peer->style_ = style::caption | style::sysMenu | style::thickFrame | style::minimizeBox |
                   style::maximizeBox;
    peer->bounds_ = Rect{100, 100, 640, 480};
    return peer;
}

std::unique_ptr<Peer> HeadlessBackend::createDialog(PeerKind kind, const DialogTemplate& dialog,
                                                    Peer* owner) {
    auto* ownerPeer = static_cast<HeadlessPeer*>(owner);
    const bool child = kind == PeerKind::childWindow;
    auto peer = std::make_unique<HeadlessPeer>(
        *this, child ? HeadlessPeer::Kind::childWindow : HeadlessPeer::Kind::dialog,
        child ? ownerPeer : nullptr);
    peer->style_ = child ? (dialog.style | style::child) & ~style::popup : dialog.style;
    peer->text_ = dialog.caption;
    peer->visible_ = (dialog.style & style::visible) != 0;
    peer->shownBefore_ = peer->visible_;

    // The template gives the canvas in dialog units; the frame comes around it.
    const DialogUnits units;
    const HeadlessPeer::Insets insets = peer->frame();
    const int width = units.toPixelsX(dialog.width) + insets.left + insets.right;
    const int height = units.toPixelsY(dialog.height) + insets.top + insets.bottom;
    Point position{units.toPixelsX(dialog.x), units.toPixelsY(dialog.y)};
    if (!child) {
        if ((dialog.style & style::dsCenter) != 0) {
            position = {(screen_.width - width) / 2, (screen_.height - height) / 2};
        } else if (ownerPeer != nullptr) {
            const Point canvas = ownerPeer->canvasScreenOrigin();
            position.x += canvas.x;
            position.y += canvas.y;
        }
    }
    peer->bounds_ = Rect{position.x, position.y, width, height};
    peer->addControls(dialog, units);
    return peer;
}

int HeadlessBackend::messageBox(Peer* owner, std::string_view caption, std::string_view text,
                                unsigned type) {
    auto* ownerPeer = static_cast<HeadlessPeer*>(owner);
    BoxRecord record{std::string(caption), std::string(text), type,
                     ownerPeer != nullptr ? ownerPeer->text() : std::string(), 0};
    const BoxAnswer answer = operator_.answerBox(record);
    if (answer.after.count() <= 0) {
        return answer.button;
    }
    // The box stays up for a while: the owner takes no input, events go on.
    struct OwnerDisabled {
        HeadlessPeer* peer;
        std::shared_ptr<bool> alive;
        bool wasEnabled;
        ~OwnerDisabled() {
            if (peer != nullptr && *alive && wasEnabled) {
                peer->setEnabled(true);
            }
        }
    } disabled{ownerPeer, ownerPeer ? ownerPeer->alive() : nullptr,
               ownerPeer != nullptr && ownerPeer->enabled()};
    if (disabled.wasEnabled) {
        ownerPeer->setEnabled(false);
    }
    const auto deadline = clock().steady() + answer.after;
    for (;;) {
        processPendingEvents();
        if (clock().steady() >= deadline) {
            break;
        }
        const auto next = detail::Dispatcher::current().nextTimer();
        detail::waitUntil(next ? std::min(*next, deadline) : deadline);
    }
    return answer.button;
}

void HeadlessBackend::idle(const IdleContext& context) {
    const IdleAnswer answer = operator_.idle(context);
    if (answer.kind == IdleAnswer::Kind::acted) {
        return;
    }
    std::optional<std::chrono::nanoseconds> until = context.nextTimer;
    if (answer.kind == IdleAnswer::Kind::waitUntil) {
        until = until ? std::min(*until, answer.until) : answer.until;
    }
    // Without a timer nothing but a send from another thread can come.
    detail::waitUntil(until);
}

void HeadlessBackend::waitForEvent(std::optional<std::chrono::nanoseconds> deadline) {
    detail::waitUntil(deadline);
}

BackendScope::BackendScope(Operator& op) : backend_(op) {
    setBackend(&backend_);
}
BackendScope::~BackendScope() {
    setBackend(nullptr);
}

std::vector<DrawObject> drawings(const Widget& widget) {
    return peerOf(widget).drawings();
}
int scrolledPages(const Control& control) {
    return peerOf(control).scrolledPages();
}
int timesRaised(const Window& window) {
    return peerOf(window).timesRaised();
}
const ImageResource* image(const Control& control) {
    return peerOf(control).image();
}

} // namespace varo::platform::gui::headless

#include "platform/common/gui/headless/headless_peer.hpp"

#include "platform/common/gui/dispatcher.hpp"

#include <algorithm>
#include <stdexcept>

namespace varo::platform::gui::headless {

namespace {
constexpr int captionHeight = 19;
constexpr int menuBarHeight = 19;
constexpr int statusBarHeight = 20;
} // namespace

HeadlessPeer::HeadlessPeer(HeadlessBackend& backend, Kind kind, HeadlessPeer* parent)
    : backend_(backend), kind_(kind), parent_(parent) {}

HeadlessPeer::~HeadlessPeer() {
    *alive_ = false;
    if (backend_.focused_ == this) {
        backend_.focused_ = nullptr;
    }
}

void HeadlessPeer::addControls(const DialogTemplate& dialog, const DialogUnits& units) {
    for (const ControlTemplate& item : dialog.controls) {
        auto control = std::make_unique<HeadlessPeer>(backend_, Kind::control, this);
        control->id_ = item.id;
        control->controlKind_ = item.kind;
        control->style_ = item.style;
        control->exStyle_ = item.exStyle;
        control->bounds_ = Rect{units.toPixelsX(item.x), units.toPixelsY(item.y),
                                units.toPixelsX(item.width), units.toPixelsY(item.height)};
        control->visible_ = (item.style & style::visible) != 0;
        control->shownBefore_ = control->visible_;
        control->enabled_ = (item.style & style::disabled) == 0;
        if (item.kind == ControlKind::icon || item.kind == ControlKind::bitmap) {
            if (!item.text.empty()) {
                control->image_ = &resourceModule().image(item.text, item.kind == ControlKind::icon
                                                                         ? ImageKind::icon
                                                                         : ImageKind::bitmap);
            }
        } else {
            control->text_ = item.text;
        }
        controls_.push_back(std::move(control));
    }
}

Peer* HeadlessPeer::control(int id) {
    for (auto& control : controls_) {
        if (control->id_ == id) {
            return control.get();
        }
    }
    return nullptr;
}

void HeadlessPeer::notify(const Notification& notification) {
    if (client_ != nullptr) {
        client_->peerNotify(notification);
    }
}

bool HeadlessPeer::isEdit() const {
    return kind_ == Kind::control && (controlKind_ == ControlKind::singleLineEdit ||
                                      controlKind_ == ControlKind::multiLineEdit);
}

void HeadlessPeer::setText(std::string_view text) {
    text_ = text;
    if (isEdit()) {
        // As the Windows edit control does on WM_SETTEXT, also when the text stays the same:
        // the caret goes before the first character and nothing is selected.
        selection_ = {0, 0};
        notify(Notification::Kind::textChanged);
    }
}

void HeadlessPeer::typedByUser(std::string_view text) {
    if (!isEdit()) {
        return;
    }
    text_ = text;
    const int end = static_cast<int>(text_.size());
    selection_ = {end, end};
    notify(Notification::Kind::textChanged);
}

void HeadlessPeer::changeBounds(const Rect& bounds) {
    const Rect old = bounds_;
    bounds_ = bounds;
    if (kind_ == Kind::control) {
        return;
    }
    const bool moved = old.left != bounds.left || old.top != bounds.top;
    const bool resized = old.width != bounds.width || old.height != bounds.height;
    const auto alive = alive_;
    if (moved) {
        notify(Notification::Kind::moved);
    }
    if (resized && *alive) {
        notify(Notification::Kind::resized);
    }
}

void HeadlessPeer::setBounds(const Rect& bounds) {
    changeBounds(bounds);
}

HeadlessPeer::Insets HeadlessPeer::frame() const {
    Insets insets;
    if (kind_ == Kind::control) {
        return insets;
    }
    int edge = 0;
    if ((style_ & style::thickFrame) != 0) {
        edge = 4;
    } else if ((style_ & (style::dlgFrame | style::dsModalFrame)) != 0) {
        edge = 3;
    } else if ((style_ & style::border) != 0) {
        edge = 1;
    }
    insets.left = insets.right = insets.top = insets.bottom = edge;
    if ((style_ & style::caption) == style::caption) {
        insets.top += captionHeight;
    }
    if (menu_ != nullptr) {
        insets.top += menuBarHeight;
    }
    if (hasStatusBar_) {
        insets.bottom += statusBarHeight;
    }
    return insets;
}

Dimension HeadlessPeer::canvasSize() const {
    const Insets insets = frame();
    return {std::max(0, bounds_.width - insets.left - insets.right),
            std::max(0, bounds_.height - insets.top - insets.bottom)};
}

int HeadlessPeer::referenceHeight() const {
    return parent_ != nullptr ? parent_->canvasSize().height : backend_.screenSize().height;
}

Point HeadlessPeer::canvasScreenOrigin() const {
    const Insets insets = frame();
    Point origin{bounds_.left + insets.left, bounds_.top + insets.top};
    if (parent_ != nullptr) {
        const Point parentOrigin = parent_->canvasScreenOrigin();
        origin.x += parentOrigin.x;
        origin.y += parentOrigin.y;
    }
    return origin;
}

void HeadlessPeer::show(ShowState state) {
    const bool firstShow = !shownBefore_ && state != ShowState::hide;
    const auto alive = alive_;
    switch (state) {
    case ShowState::hide:
        visible_ = false;
        break;
    case ShowState::normal:
    case ShowState::restore:
        visible_ = true;
        if (iconic_) {
            iconic_ = false;
            notify(Notification::Kind::resized);
        } else if (zoomed_) {
            zoomed_ = false;
            changeBounds(restoreBounds_);
        }
        break;
    case ShowState::minimized:
        visible_ = true;
        if (!iconic_) {
            iconic_ = true;
            notify(Notification::Kind::resized);
        }
        break;
    case ShowState::maximized:
        visible_ = true;
        if (iconic_) {
            iconic_ = false;
        }
        if (!zoomed_) {
            zoomed_ = true;
            restoreBounds_ = bounds_;
            const Dimension area =
                parent_ != nullptr ? parent_->canvasSize() : backend_.screenSize();
            changeBounds(Rect{0, 0, area.width, area.height});
        }
        break;
    }
    if (firstShow && *alive) {
        shownBefore_ = true;
        invalidate();
    }
}

void HeadlessPeer::setFocus() {
    auto* old = static_cast<HeadlessPeer*>(backend_.focused_);
    if (old == this) {
        return;
    }
    backend_.focused_ = this;
    if (old != nullptr) {
        old->notify(Notification::Kind::focusLost);
    }
    if (backend_.focused_ == this) {
        notify(Notification::Kind::focusGained);
    }
}

bool HeadlessPeer::focused() const {
    return backend_.focused_ == this;
}

void HeadlessPeer::setStyle(std::uint32_t style, std::uint32_t exStyle) {
    style_ = style;
    exStyle_ = exStyle;
}

void HeadlessPeer::setItems(const std::vector<std::string>& items) {
    items_ = items;
    if (selected_ >= static_cast<int>(items_.size())) {
        selected_ = -1;
    }
}

void HeadlessPeer::select(int index) {
    selected_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

void HeadlessPeer::setSelection(int start, int end) {
    const int length = static_cast<int>(text_.size());
    start = std::clamp(start, 0, length);
    end = end < 0 ? length : std::clamp(end, start, length);
    selection_ = {start, end};
}

void HeadlessPeer::setSystemMenu(const SystemMenu& menu) {
    closeEnabled_ = menu.itemEnabledByPosition(SystemMenu::closePosition);
}

void HeadlessPeer::invalidate() {
    if (kind_ == Kind::control || exposePending_) {
        return;
    }
    exposePending_ = true;
    detail::Dispatcher::current().postLow([this, alive = alive_] {
        if (!*alive) {
            return;
        }
        exposePending_ = false;
        drawings_.clear();
        notify(Notification::Kind::expose);
    });
}

bool HeadlessPeer::takesInput() const {
    for (const HeadlessPeer* peer = this; peer != nullptr; peer = peer->parent_) {
        if (!peer->enabled_) {
            return false;
        }
    }
    return true;
}

void HeadlessPeer::moveToOrigin(Point origin) {
    Rect bounds = bounds_;
    bounds.left = origin.x;
    bounds.top = referenceHeight() - origin.y - bounds.height;
    changeBounds(bounds);
}

void HeadlessPeer::resizeTo(Dimension size) {
    Rect bounds = bounds_;
    bounds.top += bounds.height - size.height;
    bounds.width = size.width;
    bounds.height = size.height;
    changeBounds(bounds);
}

void HeadlessPeer::checkInGroup() {
    // Windows' automatic radio buttons: the group runs from a control with the group style
    // (or the first control) to the control before the next one with it.
    auto& siblings = parent_->controls_;
    auto self = std::find_if(siblings.begin(), siblings.end(),
                             [this](const auto& peer) { return peer.get() == this; });
    auto first = self;
    while (first != siblings.begin() && ((*first)->style_ & style::group) == 0) {
        --first;
    }
    for (auto it = first; it != siblings.end(); ++it) {
        if (it != first && ((*it)->style_ & style::group) != 0) {
            break;
        }
        if ((*it)->controlKind_ == ControlKind::autoRadioButton) {
            (*it)->checked_ = it == self;
        }
    }
}

void HeadlessPeer::clickedByUser() {
    switch (controlKind_) {
    case ControlKind::autoCheckBox:
        checked_ = !checked_;
        break;
    case ControlKind::autoRadioButton:
        checkInGroup();
        break;
    case ControlKind::pushButton:
    case ControlKind::defaultPushButton:
        break;
    default:
        return; // only buttons take clicks
    }
    notify(Notification::Kind::clicked);
}

HeadlessPeer& peerOf(const Widget& widget) {
    auto* peer = dynamic_cast<HeadlessPeer*>(widget.peer());
    if (peer == nullptr) {
        throw std::logic_error("not a built window of the headless backend: " + widget.className());
    }
    return *peer;
}

} // namespace varo::platform::gui::headless

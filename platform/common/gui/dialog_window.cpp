#include "platform/gui/dialog_window.hpp"

#include "platform/common/gui/dispatcher.hpp"

#include <stdexcept>

namespace varo::platform::gui {

DialogWindow::DialogWindow(Window* owner, std::string_view resourceName, bool modal)
    : Window(owner), modal_(modal) {
    const DialogTemplate& dialog = resourceModule().dialog(resourceName);
    Peer* ownerPeer = owner != nullptr ? owner->peer() : nullptr;
    build(backend().createDialog(PeerKind::dialog, dialog, ownerPeer), dialog.style);
}

DialogWindow::~DialogWindow() {
    destroy();
}

void DialogWindow::endDialog(int result) {
    result_ = result;
    destroy();
}

void DialogWindow::ended() {}

void DialogWindow::doShow(ShowState state) {
    if (!exists()) {
        return;
    }
    if (!modal_ || state == ShowState::hide || running_) {
        Window::doShow(state);
        return;
    }
    // The modal loop: the owner takes no input until the dialog has ended.
    running_ = true;
    const bool disableOwner = owner() != nullptr && owner()->isEnabled();
    if (disableOwner) {
        owner()->disable();
    }
    struct Restore {
        DialogWindow& dialog;
        bool enableOwner;
        ~Restore() {
            dialog.running_ = false;
            if (enableOwner && dialog.owner() != nullptr) {
                dialog.owner()->enable();
            }
            dialog.destroy(); // a loop left by an exception ends its dialog too
        }
    } restore{*this, disableOwner};
    Window::doShow(state);
    detail::Dispatcher::current().runUntil([this] { return !exists(); }, this);
}

DataWindow::DataWindow(Window& owner, std::string_view resourceName) : Window(&owner) {
    if (!owner.exists()) {
        throw std::logic_error("a data window needs an owner that exists");
    }
    const DialogTemplate& dialog = resourceModule().dialog(resourceName);
    build(backend().createDialog(PeerKind::childWindow, dialog, owner.peer()),
          dialog.style | style::child);
}

int DataWindow::referenceHeight() const {
    return owner() != nullptr && owner()->peer() != nullptr ? owner()->peer()->canvasSize().height
                                                            : 0;
}

Dimension screenSize() {
    return backend().screenSize();
}

} // namespace varo::platform::gui

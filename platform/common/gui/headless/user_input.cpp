#include "platform/common/gui/headless/headless_peer.hpp"
#include "platform/gui/dispatch.hpp"

#include <stdexcept>

namespace varo::platform::gui::headless::user {

namespace {

// Queues an action on a widget's peer; it is dropped when the peer is gone by then.
void queue(const Widget& widget, std::function<void(HeadlessPeer&)> action) {
    HeadlessPeer& peer = peerOf(widget);
    post([&peer, alive = peer.alive(), action = std::move(action)] {
        if (*alive) {
            action(peer);
        }
    });
}

void requestClose(HeadlessPeer& peer) {
    if ((peer.style() & style::sysMenu) != 0 && peer.closeEnabled()) {
        peer.notify(Notification::Kind::closeRequested);
    }
}

} // namespace

void click(Control& button) {
    queue(button, [](HeadlessPeer& peer) {
        if (peer.takesInput() && peer.visible()) {
            peer.clickedByUser();
        }
    });
}

void type(Edit& edit, std::string_view text) {
    queue(edit, [text = std::string(text)](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            peer.typedByUser(text);
        }
    });
}

void selectItem(ComboBox& list, int index) {
    queue(list, [index](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            peer.select(index);
        }
    });
}

void focus(Control& control) {
    queue(control, [](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            peer.setFocus();
        }
    });
}

void chooseMenuItem(ShellWindow& window, int id) {
    const Menu* menu = window.menu();
    const MenuItem* item = menu != nullptr ? menu->item(id) : nullptr;
    if (item == nullptr || !item->enabled) {
        throw std::logic_error("the menu has no enabled item " + std::to_string(id));
    }
    queue(window, [id](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            Notification notification(Notification::Kind::menuCommand, id);
            peer.notify(notification);
        }
    });
}

void menuCommand(Window& window, int id) {
    queue(window, [id](HeadlessPeer& peer) {
        Notification notification(Notification::Kind::menuCommand, id);
        peer.notify(notification);
    });
}

void pressKey(Window& window, unsigned virtualKey, unsigned modifiers) {
    queue(window, [virtualKey, modifiers](HeadlessPeer& peer) {
        if (!peer.takesInput()) {
            return;
        }
        const Accelerator* accelerator = peer.menu() ? peer.menu()->accelerator() : nullptr;
        if (accelerator != nullptr) {
            if (auto command = accelerator->command(virtualKey, modifiers)) {
                Notification notification(Notification::Kind::menuCommand, *command);
                peer.notify(notification);
                return;
            }
        }
        if (virtualKey == key::f4 && modifiers == modifier::alt) {
            requestClose(peer);
        } else if (virtualKey == key::escape && modifiers == 0 &&
                   peer.kind() == HeadlessPeer::Kind::dialog) {
            // The dialog keys turn Esc into the dialog's cancel command, close box or not.
            peer.notify(Notification::Kind::closeRequested);
        }
    });
}

void closeBox(Window& window) {
    queue(window, [](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            requestClose(peer);
        }
    });
}

void moveTo(Window& window, Point origin) {
    queue(window, [origin](HeadlessPeer& peer) { peer.moveToOrigin(origin); });
}

void resizeTo(Window& window, Dimension size) {
    queue(window, [size](HeadlessPeer& peer) { peer.resizeTo(size); });
}

void minimize(Window& window) {
    queue(window, [](HeadlessPeer& peer) { peer.show(ShowState::minimized); });
}

void maximize(Window& window) {
    queue(window, [](HeadlessPeer& peer) { peer.show(ShowState::maximized); });
}

void restore(Window& window) {
    queue(window, [](HeadlessPeer& peer) { peer.show(ShowState::restore); });
}

void clickTrayIcon(ShellWindow& window, int id) {
    queue(window, [id](HeadlessPeer& peer) {
        for (const TrayIcon& icon : peer.trayIcons()) {
            if (icon.id == id) {
                Notification notification(Notification::Kind::trayIconClicked);
                notification.tray.iconId = id;
                peer.notify(notification);
                return;
            }
        }
    });
}

void mouseDown(Window& window, const MouseEvent& event) {
    queue(window, [event](HeadlessPeer& peer) {
        if (peer.takesInput()) {
            Notification notification(Notification::Kind::mouseButtonDown);
            notification.mouse = event;
            peer.notify(notification);
        }
    });
}

} // namespace varo::platform::gui::headless::user

#include "platform/gui/shell_window.hpp"

#include "platform/clock.hpp"
#include "platform/common/gui/dispatcher.hpp"
#include "platform/system.hpp"

#include <algorithm>

namespace varo::platform::gui {

namespace {
// "1.234.567": thousands set apart by points, as German readers expect.
std::string groupedThousands(std::uint64_t number) {
    std::string digits = std::to_string(number);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), 1, '.');
    }
    return digits;
}

// The style of an ordinary top-level window: caption, system menu, sizing frame, minimise
// and maximise boxes.
constexpr std::uint32_t overlappedWindow =
    style::caption | style::sysMenu | style::thickFrame | style::minimizeBox | style::maximizeBox;
} // namespace

void StatusBar::setMessage(std::string_view text, int kind) {
    message_ = text;
    messageKind_ = kind;
    changed();
}

void StatusBar::addDisplay(Display display) {
    displays_.push_back(display);
    changed();
}

std::string StatusBar::displayText(Display display) const {
    switch (display) {
    case Display::keyboardState: {
        const KeyboardLocks locks = backend().keyboardLocks();
        std::string text = locks.numLock ? "NUM" : "";
        if (locks.capsLock) {
            text += text.empty() ? "CAPS" : " CAPS";
        }
        return text;
    }
    case Display::time:
        return timeText();
    case Display::memory:
        return memoryText_;
    }
    return {};
}

void StatusBar::refreshMemoryDisplay() {
    memoryText_ = groupedThousands(memoryStatistic(0) / 1024) + " KB frei";
    ++memoryRefreshes_;
    changed();
}

void StatusBar::changed() {
    if (shell_ != nullptr && shell_->peer() != nullptr) {
        shell_->peer()->setStatusBar(this);
    }
}

ShellWindow::ShellWindow(Window* owner) : Window(owner) {
    build(backend().createShell(owner != nullptr ? owner->peer() : nullptr), overlappedWindow);
    ++detail::Dispatcher::current().openShells;
    counted_ = true;
}

ShellWindow::~ShellWindow() {
    destroy();
    if (menu_) {
        menu_->attachedTo_ = nullptr;
    }
}

void ShellWindow::ended() {
    if (counted_) {
        counted_ = false;
        --detail::Dispatcher::current().openShells;
    }
}

void ShellWindow::setMenu(std::shared_ptr<Menu> menu) {
    if (menu_) {
        menu_->attachedTo_ = nullptr;
    }
    menu_ = std::move(menu);
    if (menu_) {
        menu_->attachedTo_ = this;
    }
    if (peer()) {
        peer()->setMenu(menu_.get());
    }
}

void ShellWindow::enableStatusBar(bool on) {
    if (on && !statusBar_) {
        statusBar_ = std::make_unique<StatusBar>();
        statusBar_->shell_ = this;
    } else if (!on) {
        statusBar_.reset();
    }
    if (peer()) {
        peer()->setStatusBar(statusBar_.get());
    }
}

void ShellWindow::statusMessage(const HyperLabel& label, int kind) {
    if (statusBar_) {
        statusBar_->setMessage(label.description.empty() ? label.caption : label.description, kind);
    }
}

void ShellWindow::addTrayIcon(const Icon& icon, int id, std::string_view tip) {
    deleteTrayIcon(id);
    auto image = std::make_shared<const Icon>(icon);
    trayIcons_.push_back(TrayIcon{id, &image->resource(), std::string(tip)});
    trayIconImages_.push_back(std::move(image));
    if (peer()) {
        peer()->setTrayIcons(trayIcons_);
    }
}

void ShellWindow::deleteTrayIcon(int id) {
    for (std::size_t i = 0; i < trayIcons_.size(); ++i) {
        if (trayIcons_[i].id == id) {
            trayIcons_.erase(trayIcons_.begin() + static_cast<std::ptrdiff_t>(i));
            trayIconImages_.erase(trayIconImages_.begin() + static_cast<std::ptrdiff_t>(i));
            if (peer()) {
                peer()->setTrayIcons(trayIcons_);
            }
            return;
        }
    }
}

} // namespace varo::platform::gui

#pragma once
// The shell window: a program's top-level window with menu, status bar and tray icon. The
// event loop run by exec() ends when the last shell window of the thread has ended.
#include "platform/gui/menu.hpp"
#include "platform/gui/window.hpp"

#include <memory>
#include <string>
#include <vector>

namespace varo::platform::gui {

class ShellWindow;

class StatusBar {
  public:
    const std::string& message() const { return message_; }
    int messageKind() const { return messageKind_; }
    void setMessage(std::string_view text, int kind);
    // The displays of keyboard state, time and free memory, in the order they were added.
    enum class Display { keyboardState, time, memory };
    void addDisplay(Display display);
    const std::vector<Display>& displays() const { return displays_; }
    // What a display shows now: the lock keys that are on ("NUM", "CAPS"), the time of day on
    // the installed clock, and the free memory as of the last refresh (empty before it).
    std::string displayText(Display display) const;
    // Keyboard state and time change by themselves: the window system asks for them again
    // every second while one of them is shown. The memory display changes only here.
    void refreshMemoryDisplay();
    int memoryRefreshes() const { return memoryRefreshes_; }

  private:
    friend class ShellWindow;
    void changed();
    ShellWindow* shell_ = nullptr;
    std::string message_;
    int messageKind_ = 0;
    std::vector<Display> displays_;
    std::string memoryText_;
    int memoryRefreshes_ = 0;
};

class ShellWindow : public Window {
  public:
    explicit ShellWindow(Window* owner = nullptr);
    ~ShellWindow() override;
    std::string className() const override { return "SHELLWINDOW"; }

    void setMenu(std::shared_ptr<Menu> menu);
    Menu* menu() const { return menu_.get(); }

    void enableStatusBar(bool on);
    StatusBar* statusBar() { return statusBar_ ? statusBar_.get() : nullptr; }
    // Shows the label's description (its caption when it has none) in the status bar.
    void statusMessage(const HyperLabel& label, int kind);

    void addTrayIcon(const Icon& icon, int id, std::string_view tip);
    void deleteTrayIcon(int id);
    const std::vector<TrayIcon>& trayIcons() const { return trayIcons_; }

  protected:
    void ended() override;

  private:
    friend class Menu;
    friend class StatusBar;
    std::shared_ptr<Menu> menu_;
    std::unique_ptr<StatusBar> statusBar_;
    std::vector<TrayIcon> trayIcons_;
    std::vector<std::shared_ptr<const Icon>> trayIconImages_;
    bool counted_ = false;
};

} // namespace varo::platform::gui

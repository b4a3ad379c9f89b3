#pragma once
// HAUPT, the converter's shell window: main menu with accelerator, status bar, tray icon, the
// message window, the scanner-conversation client and the converter window. It hides behind
// its tray icon instead of closing until the user chose "Beenden".
#include "platform/gui/menu.hpp"
#include "platform/gui/shell_window.hpp"
#include "serial/my_ipc_client.hpp"
#include "shared/msg_win.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace varo::serial {

namespace gui = platform::gui;
class CommWindow;

inline constexpr int trayIconId = 9000;
inline constexpr std::string_view trayTip = "Varo-Serial";
// A private window message (WM_APP): the system asks the program to end.
inline constexpr unsigned terminationRequest = 0x8000;

class HauptMenuAccelerator : public gui::Accelerator {
  public:
    HauptMenuAccelerator() : Accelerator("HAUPTMENU") {}
};

class HauptMenu : public gui::Menu {
  public:
    HauptMenu();
};

class Haupt : public gui::ShellWindow {
  public:
    explicit Haupt(gui::Window* owner = nullptr);
    ~Haupt() override;
    std::string className() const override { return "HAUPT"; }

    bool queryClose() override;
    void close() override;
    void move(const gui::MoveEvent& event) override;
    void resize(const gui::ResizeEvent& event) override;
    void menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point> point) override;
    // terminationRequest, sent from another thread: the program ends in order, as after
    // "Beenden" with the question answered Yes.
    std::intptr_t dispatch(const gui::Message& message) override;
    void trayIconClicked(const gui::TrayIconEvent& event) override;

    // Allows closing and raises the ordinary close request, which the question decides.
    void beenden();
    // Hides the window behind the tray icon.
    void hideToTray();

    // The child-window list; no part of the program sends these.
    Haupt& addChildWindow(gui::Window* window);
    Haupt& deleteChildWindow(gui::Window* window);
    std::vector<gui::Window*>& getChildWindows() { return aChildWindows; }
    bool closeAllChildren();

    bool winOk = false;
    std::string qdr; // the default directory at creation, with a trailing backslash
    std::vector<gui::Window*> aChildWindows;
    std::shared_ptr<CommWindow> oDw; // the converter window last opened from the menu
    bool lAllowClose = false;
    std::unique_ptr<MyIpcClient> oIpc;

  private:
    void openConverterWindow(std::optional<bool> mode);
    void storePosition(gui::Point origin);
    void logPacketsLeft() const;
    void deleteTemporaryFiles() const;

    bool lInitDone_ = false;
    std::unique_ptr<shared::MsgWin> msgWin_;
};

// The log switch of the shutdown: FMSLOG.TXT in the log directory, grown over 2,000,000 bytes,
// gets the LOGSWITCH line and becomes FMSLOG.ALT (an older FMSLOG.ALT is erased first).
void switchLog();

} // namespace varo::serial

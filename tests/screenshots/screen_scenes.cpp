// Shows one scene of the converter's windows on the real window system, for screenshots: the
// message window, the Extras dialog, the converter window in setup mode or the close question,
// each over a shell window; or the shell window HAUPT with the converter window in operation,
// opened from its menu (the scene "operation" starts up as the program does, so it runs in the
// suite directory with COM2 mapped). When the scene has been up a moment it creates
// <directory>\ready, then waits (at most 30 s) for <directory>\done and ends. The converter
// window's scenes are not ready, and end with exit code 1, unless the window and its visible
// controls lie whole inside the shell's client area.
// usage: screen_scenes message|extras|converter|question|operation <directory>
#include "platform/gui/boxes.hpp"
#include "platform/gui/shell_window.hpp"
#include "resources/serial_menus.hpp"
#include "resources/serial_resources.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/extras.hpp"
#include "serial/haupt.hpp"
#include "serial/startup_checks.hpp"
#include "shared/msg_win.hpp"
#include "shared/program_windows.hpp"
#include "tests/screenshots/scene_shell.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

namespace gui = varo::platform::gui;

HWND hwndOf(const gui::Widget& widget) {
    return reinterpret_cast<HWND>(widget.peer()->nativeHandle());
}

RECT screenRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

RECT clientOnScreen(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string text(const RECT& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + ")";
}

// Empty when the window lies whole inside the shell's client area and each of its visible
// controls whole inside the window's client area.
std::string outsideTheShell(const gui::Window& shell, const gui::Window& window) {
    const RECT area = clientOnScreen(hwndOf(shell));
    const RECT own = screenRect(hwndOf(window));
    if (!inside(own, area)) {
        return "the window " + text(own) + " is not inside the shell's client area " + text(area);
    }
    struct Search {
        RECT client;
        std::string outside;
    } search{clientOnScreen(hwndOf(window)), {}};
    EnumChildWindows(
        hwndOf(window),
        [](HWND control, LPARAM data) -> BOOL {
            auto& found = *reinterpret_cast<Search*>(data);
            const RECT rect = screenRect(control);
            if (IsWindowVisible(control) && !inside(rect, found.client)) {
                found.outside += "control " + std::to_string(GetDlgCtrlID(control)) + " at " +
                                 text(rect) + " is not inside the window's client area " +
                                 text(found.client) + "; ";
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.outside;
}

// The shell window HAUPT as start-up builds it, with the converter window opened in operation
// from the menu: the shell stays in sight, as it does after a start without AUTOSTART.
int showOperation(varo::test::SceneShell& scene) {
    namespace serial = varo::serial;
    serial::ConverterValues& values = serial::converter();
    serial::loadSerialSettings(values);
    serial::loadSwitches(values);
    if (!serial::locateSuiteIni(values) || !serial::checkDataDirectory()) {
        std::fprintf(stderr, "the suite directory is not ready\n");
        return 1;
    }
    serial::checkWorkDirectories(values);
    auto haupt = std::make_shared<serial::Haupt>();
    varo::shared::programWindows().oHaupt = haupt.get();
    haupt->show(gui::ShowState::normal);
    const gui::MenuCommandEvent betrieb{varo::resources::command::betrieb};
    haupt->menuCommand(&betrieb, std::nullopt);
    scene.check = [&haupt]() -> std::string {
        if (!haupt->oDw || !haupt->oDw->exists()) {
            return "the converter window is not open";
        }
        return outsideTheShell(*haupt, *haupt->oDw);
    };
    gui::exec();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(
            stderr,
            "usage: screen_scenes message|extras|converter|question|operation <directory>\n");
        return 2;
    }
    const std::string scene = argv[1];
    gui::setResourceModule(&varo::resources::serialResources());
    // The converter window opens its port half a second after it opens; the telegrams come once
    // the scene is ready.
    const bool operation = scene == "operation";
    auto shell =
        std::make_shared<varo::test::SceneShell>(argv[2], !operation, operation ? 2.0 : 1.0);
    if (operation) {
        return showOperation(*shell);
    }
    if (scene == "message") {
        varo::shared::MsgWin messages(shell.get());
        messages.odcz[3]->setCaption("08:15:02  Varo-Serial: Schnittstelle COM2 ge\xF6"
                                     "ffnet");
        messages.odcz[4]->setCaption("08:15:07  Scan-OK:[12345671]");
        messages.show();
        gui::exec();
    } else if (scene == "extras") {
        varo::serial::Extras extras(shell.get());
        extras.show();
    } else if (scene == "converter") {
        auto converter = std::make_shared<varo::serial::CommWindow>(*shell);
        converter->show();
        shell->check = [&] { return outsideTheShell(*shell, *converter); };
        gui::exec();
    } else if (scene == "question") {
        gui::TextBox(shell.get(), "Varo-Serial Converter - Beenden",
                     "Varo-Serial wirklich Beenden ?", gui::box::yesNo | gui::box::iconQuestion)
            .show();
    } else {
        std::fprintf(stderr, "unknown scene %s\n", scene.c_str());
        return 2;
    }
    return 0;
}

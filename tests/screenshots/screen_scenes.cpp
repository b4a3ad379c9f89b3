// Shows one scene of the converter's windows on the real window system, for screenshots: the
// message window, the Extras dialog, the converter window in setup mode or the close question,
// each over a shell window; or the shell window HAUPT with the converter window in operation,
// opened from its menu (the scene "operation" starts up as the program does, so it runs in the
// suite directory with COM2 mapped). When the scene has been up a moment it creates
// <directory>\ready, then waits (at most 30 s) for <directory>\done and ends.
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
#include <string>

namespace {

namespace gui = varo::platform::gui;

// The shell window HAUPT as start-up builds it, with the converter window opened in operation
// from the menu: the shell stays in sight, as it does after a start without AUTOSTART.
int showOperation() {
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
        return showOperation();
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

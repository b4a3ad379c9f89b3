// Shows one scene of the starter's windows on the real window system, for screenshots: the
// splash window over the minimised shell window, with the built-in picture or with the
// VAROLOGO.BMP of the current directory; the update dialog, offered or forced; or the message
// box of a failed update. The scene's clock files are those of the converter's scenes.
// usage: starter_scenes splash|splash-logo|update|update-forced|update-message <directory>
#include "resources/starter_resources.hpp"
#include "starter/haupt.hpp"
#include "starter/messages.hpp"
#include "starter/opening_dialog.hpp"
#include "starter/starter_values.hpp"
#include "starter/update.hpp"
#include "tests/screenshots/scene_shell.hpp"

#include <cstdio>
#include <memory>
#include <string>

namespace {

namespace gui = varo::platform::gui;
namespace starter = varo::starter;

// The update dialog as the check offers it; a forced update hides "Abbruch".
void showUpdate(bool forced) {
    starter::Update dialog;
    dialog.odcAlt->setCaption("Bestehende Varo-Version vom 12.11.2009 um 10:15:00 2.7-12.11.2009");
    dialog.odcNeu->setCaption("N E U E Varo-Version vom 28.12.2009 um 08:00:00 2.8-28.12.2009");
    if (forced) {
        dialog.occPushButton2->hide();
    }
    dialog.show();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: starter_scenes splash|splash-logo|update|update-forced|"
                             "update-message <directory>\n");
        return 2;
    }
    const std::string scene = argv[1];
    gui::setResourceModule(&varo::resources::starterResources());
    auto clock = std::make_shared<varo::test::SceneShell>(argv[2], false, 1.5);
    if (scene == "splash" || scene == "splash-logo") {
        // The logo scene runs in a directory that holds VAROLOGO.BMP.
        auto haupt = std::make_shared<starter::Haupt>();
        starter::starter().oHaupt = haupt.get();
        starter::OpeningDialog splash(haupt.get());
        splash.gui::DialogWindow::show();
        gui::exec();
    } else if (scene == "update") {
        showUpdate(false);
    } else if (scene == "update-forced") {
        showUpdate(true);
    } else if (scene == "update-message") {
        starter::nachricht("Zugriffsfehler auf die lokale WVARO.EXE !");
    } else {
        std::fprintf(stderr, "unknown scene %s\n", scene.c_str());
        return 2;
    }
    return 0;
}

// Shows one scene of the converter's windows on the real window system, for screenshots: the
// message window, the Extras dialog, the converter window in setup mode or the close question,
// each over a shell window. When the scene has been up a moment it creates <directory>\ready,
// then waits (at most 30 s) for <directory>\done and ends.
// usage: screen_scenes message|extras|converter|question <directory>
#include "platform/gui/boxes.hpp"
#include "platform/gui/shell_window.hpp"
#include "resources/serial_resources.hpp"
#include "serial/comm_window.hpp"
#include "serial/extras.hpp"
#include "shared/msg_win.hpp"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

namespace gui = varo::platform::gui;

class SceneShell : public gui::ShellWindow {
  public:
    SceneShell(std::string directory) : directory_(std::move(directory)) {
        setCaption(" Varo-Serial-Converter - 1.0");
        setOrigin({20, 200});
        setSize({640, 480});
        show();
        registerTimer(1.0, true);
    }
    void timer() override {
        if (!ready_) {
            ready_ = true;
            touch("ready");
            registerTimer(0.1);
            return;
        }
        if (++polls > 300 ||
            GetFileAttributesA((directory_ + "\\done").c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::exit(0); // the scene's own loops (a modal dialog, a box) end with the process
        }
    }

  private:
    void touch(const char* name) const {
        if (FILE* file = std::fopen((directory_ + "\\" + name).c_str(), "w")) {
            std::fclose(file);
        }
    }
    std::string directory_;
    bool ready_ = false;
    int polls = 0;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr,
                     "usage: screen_scenes message|extras|converter|question <directory>\n");
        return 2;
    }
    const std::string scene = argv[1];
    gui::setResourceModule(&varo::resources::serialResources());
    auto shell = std::make_shared<SceneShell>(argv[2]);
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

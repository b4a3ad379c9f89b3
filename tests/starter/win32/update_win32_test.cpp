// The update dialog on the real window system: Esc and WM_CLOSE, as the system delivers them,
// end an offered update as "Abbruch" but never a forced one.
#include "platform/gui/shell_window.hpp"
#include "resources/starter_resources.hpp"
#include "starter/starter_values.hpp"
#include "starter/update.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace varo::starter::test {
namespace {

namespace fs = std::filesystem;

// The hidden shell window, whose timer plays the user: it answers the "Hinweis" box, and while
// the update dialog is up it takes the next of its steps on each tick.
class Shell : public gui::ShellWindow {
  public:
    void timer() override {
        if (HWND box = FindWindowA("#32770", "Hinweis")) {
            ++boxesAnswered;
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            return;
        }
        const auto& dialog = starter().oUpdate;
        if (dialog && dialog->exists() && next < steps.size()) {
            steps[next++](reinterpret_cast<HWND>(dialog->peer()->nativeHandle()));
        }
    }
    std::vector<std::function<void(HWND)>> steps;
    std::size_t next = 0;
    int boxesAnswered = 0;
};

void pressEsc(HWND dialog) {
    PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
}

void sendClose(HWND dialog) {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
}

void pressInstall(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(103, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, 103)));
}

class UpdateWin32Test : public ::testing::Test {
  public:
    UpdateWin32Test() {
        starter() = {};
        gui::setResourceModule(&resources::starterResources());
        world.writeFile("VARO.INI", "[Directories]\r\n");
        file("DATEN/WVARO.EXE", "new", 1);
        file("WVARO.EXE", "old", 50);
        starter().cDBFDir = world.windowsPath() + "DATEN\\";
        starter().oVaroIni.emplace(world.windowsPath() + "VARO.INI");
        starter().oHaupt = &shell;
        shell.registerTimer(0.02);
    }
    ~UpdateWin32Test() override {
        shell.endWindow();
        starter() = {};
        gui::setResourceModule(nullptr);
    }
    void file(const std::string& relative, const std::string& bytes, int hoursAgo) {
        world.writeFile(relative, bytes);
        fs::last_write_time(world.hostPath() / relative,
                            fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    }

    varo::test::ScratchWorld world;
    Shell shell;
};

TEST_F(UpdateWin32Test, EscEndsAnOfferedUpdateAsAbbruch) {
    shell.steps = {pressEsc};
    updateCheck();
    EXPECT_EQ(shell.next, 1u);
    EXPECT_FALSE(starter().oUpdate->exists());
    EXPECT_EQ(world.readFile("WVARO.EXE"), "old");
    EXPECT_EQ(shell.boxesAnswered, 0);
}

TEST_F(UpdateWin32Test, AForcedUpdateOutlastsEscAndWmCloseAndEndsByInstalling) {
    world.writeFile("VARO.INI", "[Directories]\r\n[VaroUpdate]\r\nForce=YES\r\n");
    // Each step comes on a later tick, so the install is pressed only in a dialog that is
    // still up after Esc and WM_CLOSE.
    shell.steps = {pressEsc, sendClose, pressInstall};
    updateCheck();
    EXPECT_EQ(shell.next, 3u);
    EXPECT_EQ(world.readFile("WVARO.EXE"), "new");
    EXPECT_EQ(shell.boxesAnswered, 1);
}

} // namespace
} // namespace varo::starter::test

// The converter window on the Win32 window system: its resource built as a native child dialog,
// the shell's system-menu Close item greyed while the port is in operation, the log in the
// native edit control.
#include "resources/serial_resources.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/my_ipc_client.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/dde/standin_process.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <windows.h>

namespace varo::serial {
namespace {

HWND hwndOf(const gui::Widget& widget) {
    return reinterpret_cast<HWND>(widget.peer()->nativeHandle());
}

std::string windowText(HWND window) {
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool closeGreyed(HWND shell) {
    return (GetMenuState(GetSystemMenu(shell, FALSE), SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
}

TEST(CommWindowNative, IsANativeChildOfTheShellWithItsControlsAndLog) {
    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    gui::setResourceModule(&resources::serialResources());
    converter() = {};
    MyIpcClient client{test::uniqueServiceName()};
    converter().oIpc = &client;
    shared::programWindows() = {};
    shared::programWindows().settingsSubkey = subkey.name();
    shared::logState() = {};
    shared::logState().logRing.add("Zeile");
    auto port = std::make_shared<test::FakeLine>();

    auto shell = std::make_shared<gui::ShellWindow>();
    auto window = std::make_shared<CommWindow>(*shell, true, test::fakeOpener(port));
    window->registerTimer(0);
    const CommWindow::Controls& ui = window->ui();
    EXPECT_EQ(GetParent(hwndOf(*window)), hwndOf(*shell));
    EXPECT_EQ(SendMessageA(hwndOf(*ui.portListBox), CB_GETCOUNT, 0, 0), 9);
    EXPECT_EQ(SendMessageA(hwndOf(*ui.portListBox), CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(windowText(hwndOf(*ui.theFixedText3)), "Parit\xe4t");
    shell->show();
    window->show();
    EXPECT_TRUE(IsWindowVisible(hwndOf(*ui.normal)));
    EXPECT_FALSE(IsWindowVisible(hwndOf(*ui.setup)));
    EXPECT_FALSE(IsWindowEnabled(hwndOf(*ui.commEdit)));
    EXPECT_TRUE(closeGreyed(hwndOf(*shell)));

    window->timer();
    std::string expected;
    for (int slot = 2; slot <= 15; ++slot) {
        expected += "\r\n"; // slots never written, before the one line
    }
    EXPECT_EQ(windowText(hwndOf(*ui.commEdit)), expected + "Zeile\r\n");

    window->exitButton();
    EXPECT_FALSE(window->exists());
    EXPECT_FALSE(closeGreyed(hwndOf(*shell)));
    EXPECT_EQ(port->closes(), 1);
    shell->endWindow();
    converter() = {};
    shared::programWindows() = {};
    gui::setResourceModule(nullptr);
}

} // namespace
} // namespace varo::serial

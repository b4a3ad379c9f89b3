// A converter window in operation on a real line that the error handler destroys: the port and
// its watch thread go with the window, so after the restart the converter can be put into
// operation again from the menu on the same port.
#include "platform/gui/headless.hpp"
#include "resources/serial_menus.hpp"
#include "resources/serial_resources.hpp"
#include "serial/app.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/haupt.hpp"
#include "serial/receiving.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/serial_port/port_test_support.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace varo::serial {
namespace {

using namespace std::chrono_literals;
namespace gui = platform::gui;

// Runs the event loop (timers included) until the condition holds or ten seconds have passed.
bool runUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        gui::processPendingEvents();
        gui::waitForEvent(10ms);
    }
    return done();
}

class DestroyedConverterWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!pair.available()) {
            GTEST_SKIP() << pair.unavailableReason();
        }
        farPort = test::openPort(pair.farName());
        ASSERT_TRUE(farPort);
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
        shared::programWindows().lNoMsgPopUp = false;
        shared::logState() = {};
        receiving().aBuffer = ReceiveRing{};
        converter() = {};
        converter().cPort = pair.nearName();
        world.writeFile("VARO.INI", "");
        converter().oSuiteIni.emplace("VARO.INI");
        shared::errorSystem() = {};
        errorSysInit();
        shared::errorSystem().message = [this](std::string_view text) {
            handlerLines.emplace_back(text);
        };
        haupt = std::make_shared<Haupt>();
    }
    void TearDown() override {
        gui::setHandlerErrorHook(nullptr);
        if (haupt) {
            if (haupt->oDw && haupt->oDw->exists()) {
                haupt->oDw->exitButton();
            }
            haupt->endWindow();
            haupt.reset();
        }
        shared::errorSystem() = {};
        shared::programWindows() = {};
        converter() = {};
    }

    void send(std::string_view bytes) {
        ASSERT_EQ(farPort->write(bytes, 1000ms).written, bytes.size());
    }
    bool boxSays(std::string_view text) const {
        for (const auto& box : gui.op.boxes()) {
            if (box.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{resources::serialResources()};
    test::PortPair pair;
    std::unique_ptr<platform::SerialPort> farPort;
    std::shared_ptr<Haupt> haupt;
    std::vector<std::string> handlerLines; // "Killing:" and "Killed :"
};

TEST_F(DestroyedConverterWindow, ReleasesItsPortSoThatTheMenuCanPutTheConverterIntoOperationAgain) {
    std::shared_ptr<CommWindow> destroyed;
    int loops = 0;
    restartLoop(converter(), *haupt, [&] {
        if (++loops == 1) {
            gui::headless::user::menuCommand(*haupt, resources::command::betrieb);
            ASSERT_TRUE(runUntil([&] { return haupt->oDw != nullptr; }));
            destroyed = haupt->oDw;
            ASSERT_TRUE(destroyed->exists());
            ASSERT_TRUE(destroyed->ui().commEdit->device().isOpen());
            // Without the scanner client the timer fails on the next packet it forwards.
            converter().oIpc = nullptr;
            send("111\r");
            runUntil([&] { return !destroyed->exists(); });
            return; // the timer's error did not come: the assertions below tell
        }
        converter().oIpc = haupt->oIpc.get();
        // The destroyed window holds the port no longer, and no watch thread stores for it.
        EXPECT_FALSE(destroyed->ui().commEdit->device().isOpen());
        gui::headless::user::menuCommand(*haupt, resources::command::betrieb);
        ASSERT_TRUE(runUntil([&] { return haupt->oDw != destroyed; }));
        ASSERT_TRUE(haupt->oDw->exists()) << gui.op.boxes().back().text;
        ASSERT_TRUE(haupt->oDw->ui().commEdit->device().isOpen());
        send("222\r");
        EXPECT_TRUE(runUntil([&] {
            return world.readFile("FMSLOG.TXT").find("Scan-OK:[222]") != std::string::npos;
        }));
    });
    EXPECT_EQ(loops, 2);
    EXPECT_EQ(converter().nRestarts, 1);
    EXPECT_EQ(handlerLines, (std::vector<std::string>{"Killing:COMMWINDOW", "Killed :COMMWINDOW"}));
    EXPECT_TRUE(boxSays("Wiederanlauf nach Fehler"));
    EXPECT_FALSE(boxSays("CreateFile failed in Open."));
}

} // namespace
} // namespace varo::serial

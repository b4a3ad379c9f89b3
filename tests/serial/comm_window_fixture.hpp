#pragma once
// The converter window in a test: headless, on a clock that the test moves, with a fake serial
// port, a settings subkey of its own, and a scanner client whose service runs only when the test
// starts the DDE stand-in.
#include "platform/gui/headless.hpp"
#include "resources/serial_resources.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/my_ipc_client.hpp"
#include "serial/receiving.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/dde/standin_process.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace varo::test {

using namespace std::chrono_literals;
namespace gui = platform::gui;

// Noon of a winter day.
inline const platform::LocalTime noon{platform::Date::fromYmd(2010, 1, 17), 12, 0, 0, 0};

class CommWindowTest : public ::testing::Test {
  protected:
    CommWindowTest() {
        serial::converter() = {};
        serial::converter().oIpc = &client;
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
        shared::logState() = {};
        serial::receiving().aBuffer = serial::ReceiveRing{};
        shell.setSize({580, 440});
    }
    ~CommWindowTest() override {
        window.reset();
        serial::converter() = {};
        shared::programWindows() = {};
    }

    serial::CommWindow& open(std::optional<bool> mode,
                             serial::PortOpener opener = serial::PortOpener{}) {
        window = std::make_shared<serial::CommWindow>(
            shell, mode, opener ? std::move(opener) : fakeOpener(port));
        return *window;
    }
    // Opens the window in operation with its timer stopped, so that the test runs the timer.
    serial::CommWindow& openInOperation() {
        open(true);
        window->registerTimer(0);
        return *window;
    }

    // A packet that the receiving control accepted.
    static void received(const std::string& packet) {
        serial::ReceiveRing& ring = serial::receiving().aBuffer;
        ring.assembling() = packet;
        ring.accept();
    }

    // The texts of the lines of FMSLOG.TXT, without date and time.
    std::vector<std::string> logTexts() const {
        const std::string content = world.readFile("FMSLOG.TXT");
        std::vector<std::string> texts;
        std::size_t start = 0;
        for (auto end = content.find("\r\n"); end != std::string::npos;
             end = content.find("\r\n", start)) {
            const std::string line = content.substr(start, end - start);
            texts.push_back(line.substr(line.find(" | ", line.find(" | ") + 3) + 3));
            start = end + 2;
        }
        return texts;
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.caption + ": " + box.text);
        }
        return texts;
    }
    // Seconds of the test's clock that the call took.
    double secondsTaken(const std::function<void()>& call) {
        const auto start = clock.steady();
        call();
        return std::chrono::duration<double>(clock.steady() - start).count();
    }
    bool closeItemEnabled() {
        return shell.systemMenu().itemEnabledByPosition(gui::SystemMenu::closePosition);
    }
    // The stand-in of the main program on the client's service (whatever settings.service says).
    StandInProcess startMainProgram(StandInSettings settings = {}) {
        settings.service = service;
        return StandInProcess(world.hostPath() / "pokes.txt", settings);
    }

    ScratchWorld world;
    ScratchSubkey subkey;
    ManualClock clock{noon};
    ClockScope clockScope{clock};
    HeadlessGui gui{resources::serialResources()};
    gui::ShellWindow shell;
    std::shared_ptr<FakeLine> port = std::make_shared<FakeLine>();
    const std::string service = uniqueServiceName();
    serial::MyIpcClient client{service, 1500ms};
    std::shared_ptr<serial::CommWindow> window;
};

} // namespace varo::test

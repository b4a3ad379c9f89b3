// The program asked to end while the converter's start-up waits after its login line, with
// AUTOSTART: the shell closes in the wait, and start-up must not go on to open the converter
// window under it.
#include "platform/files.hpp"
#include "platform/gui/boxes.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/gui/headless.hpp"
#include "platform/process.hpp"
#include "resources/serial_menus.hpp"
#include "resources/serial_resources.hpp"
#include "serial/app.hpp"
#include "serial/converter_values.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace varo::serial {
namespace {

namespace gui = platform::gui;
namespace user = gui::headless::user;
namespace command = resources::command;

bool loggedIn() {
    for (const std::string& line : shared::logState().logRing.oldestFirst()) {
        if (line.find("L O G I N") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// A hand-moved clock that makes a request in the first sleep after the login line, that is in
// start-up's wait of one second: halfway through it, so that the wait's next pass handles the
// request, or as the wait ends, so that only what follows the wait can.
class RequestInTheWait : public test::ManualClock {
  public:
    RequestInTheWait(std::function<void()> request, bool asTheWaitEnds)
        : ManualClock({platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}),
          request_(std::move(request)), asTheWaitEnds_(asTheWaitEnds) {}

    void sleep(std::chrono::milliseconds duration) override {
        if (made_ || !loggedIn()) {
            ManualClock::sleep(duration);
            return;
        }
        ManualClock::sleep(asTheWaitEnds_ ? std::chrono::milliseconds(1000) : duration / 2);
        made_ = true;
        request_();
    }
    bool made() const { return made_; }

  private:
    std::function<void()> request_;
    bool asTheWaitEnds_;
    bool made_ = false;
};

// The texts of the log's lines, without their date and time.
std::vector<std::string> logTexts(const std::string& log) {
    std::vector<std::string> texts;
    for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos; at = end + 2) {
        constexpr std::size_t stamp = 24; // "17.01.2010 | 08:05:09 | "
        texts.push_back(end - at > stamp ? log.substr(at + stamp, end - at - stamp) : "");
    }
    return texts;
}

// The suite of a workstation in the scratch world, found in the current directory.
void layOutSuite(const test::ScratchWorld& world) {
    const std::string root = world.windowsPath();
    world.writeFile("VARO.INI", "[Directories]\r\nDBFDirectory=" + root + "DATEN\\\r\n" +
                                    "LogDirectory=" + root + "LOG\\\r\nTMPDirectory=" + root +
                                    "TMP\\\r\nELSDirectory=\r\n");
    world.writeFile("DATEN/KONST.DBF", "");
    std::filesystem::create_directories(world.hostPath() / "LOG");
    std::filesystem::create_directories(world.hostPath() / "TMP");
    // Com2 names a port that is not there: a converter window in operation would log that it
    // cannot open it.
    std::filesystem::create_directories(world.hostPath() / "dosdevices");
    std::filesystem::create_symlink(world.hostPath() / "no-port",
                                    world.hostPath() / "dosdevices/com2");
}

void resetProgramValues() {
    converter() = {};
    shared::programWindows() = {};
    shared::logState() = {};
    endRequested() = false;
}

// The system asks the program to end (on the watch's thread, which sends the shell its
// message), or the user chooses "Beenden" and answers the question Yes: the shell closes with
// its logout line (in the wait, or in the event loop for a request that comes as the wait ends),
// start-up opens no converter window, and the program ends.
TEST(EndDuringStartUp, ARequestInTheWaitAfterTheLoginEndsInOrderWithoutTheConverterWindow) {
    const char* const arguments[] = {"wvaroserial", "AUTOSTART"};
    platform::setCommandLineArguments(2, arguments);
    // Started as usual: a hangup asks for the end (under nohup it would be ignored).
    struct sigaction hangup {};
    sigaction(SIGHUP, nullptr, &hangup);
    std::signal(SIGHUP, SIG_DFL);
    const auto signalling = [](int signal) {
        return [signal] {
            kill(getpid(), signal);
            // Goes on once the watch's message waits for the GUI thread.
            EXPECT_TRUE(gui::waitForSend(std::chrono::seconds(30))) << "no message of the watch";
        };
    };
    const auto beenden = [] {
        user::chooseMenuItem(*shared::programWindows().oHaupt, command::beenden);
    };
    const struct {
        const char* what;
        std::function<void()> request;
        bool asTheWaitEnds;
        std::vector<std::string> boxes;
    } cases[] = {
        {"SIGTERM", signalling(SIGTERM), false, {}},
        {"SIGINT", signalling(SIGINT), false, {}},
        {"SIGHUP", signalling(SIGHUP), false, {}},
        {"SIGTERM as the wait ends", signalling(SIGTERM), true, {}},
        {"Beenden", beenden, false, {"Varo-Serial wirklich Beenden ?"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const test::ScratchWorld world;
        test::HeadlessGui gui{resources::serialResources()};
        gui.op.answer(gui::box::idYes);
        RequestInTheWait clock(c.request, c.asTheWaitEnds);
        const test::ClockScope clockScope(clock);
        layOutSuite(world);
        resetProgramValues();

        EXPECT_NO_THROW(appStart());

        EXPECT_TRUE(clock.made());
        EXPECT_EQ(
            logTexts(world.readFile("LOG/FMSLOG.TXT")),
            (std::vector<std::string>{"L O G I N   (Start Varo-Serial) 1.0-17.01.10-Build001",
                                      "L O G O U T (Ende von Varo-Serial) 1.0-17.01.10-Build001"}));
        std::vector<std::string> boxes;
        for (const auto& box : gui.op.boxes()) {
            boxes.push_back(box.text);
        }
        EXPECT_EQ(boxes, c.boxes);
        resetProgramValues();
        platform::setDefaultDirectory("");
        platform::setSearchPath("");
    }
    sigaction(SIGHUP, &hangup, nullptr);
}

} // namespace
} // namespace varo::serial

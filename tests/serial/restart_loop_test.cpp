#include "platform/files.hpp"
#include "resources/serial_resources.hpp"
#include "serial/app.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/haupt.hpp"
#include "shared/error_handler.hpp"
#include "shared/program_windows.hpp"
#include "tests/platform/wait_for_file.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace varo::serial {
namespace {

namespace gui = platform::gui;

class RestartLoopTest : public ::testing::Test {
  protected:
    RestartLoopTest() {
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
        shared::programWindows().lNoMsgPopUp = false;
        converter() = {};
        world.writeFile("VARO.INI", "");
        converter().oSuiteIni.emplace("VARO.INI");
        shared::errorSystem() = {};
        shared::errorSystem().programVersion = std::string(programVersion);
        haupt = std::make_shared<Haupt>();
    }
    ~RestartLoopTest() override {
        haupt->endWindow();
        haupt.reset();
        shared::programWindows() = {};
        converter() = {};
    }

    // An event loop that fails every time it runs.
    std::function<void()> failingLoop() {
        return [this] {
            ++loops;
            throw std::runtime_error("Fehler im Ereignis");
        };
    }
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{resources::serialResources()};
    std::shared_ptr<Haupt> haupt;
    int loops = 0;
};

TEST_F(RestartLoopTest, TenRestartsAreReportedAndTheEleventhErrorEndsTheProgram) {
    restartLoop(converter(), *haupt, failingLoop());
    EXPECT_EQ(loops, 11);
    EXPECT_EQ(converter().nRestarts, 11);
    const std::vector<std::string> texts = boxTexts();
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts[9], "Wiederanlauf nach Fehler - Bitte senden Sie die Datei ERROR.TXT an "
                        "DRAVEL-SOFTWARE !");
    EXPECT_EQ(texts[10], "Abbruch wegen wiederholter Fehler !");
    EXPECT_EQ(shared::errorSystem().exitCode, shared::gencode::wrongClass);
    std::size_t entries = 0;
    const std::string log = world.readFile("ERROR.TXT");
    for (auto at = log.find("> Varo-Serial <"); at != std::string::npos;
         at = log.find("> Varo-Serial <", at + 1)) {
        ++entries;
    }
    EXPECT_EQ(entries, 11u);
}

// A real window whose timer fails, with the converter's error handler installed: the error is
// logged, then the window is announced, destroyed and reported, and the program restarts.
TEST_F(RestartLoopTest, AWindowWhoseHandlerFailsIsLoggedThenAnnouncedDestroyedAndReported) {
    std::vector<std::string> events;
    class FailingWindow : public gui::ShellWindow {
      public:
        explicit FailingWindow(std::vector<std::string>& events) : events_(events) {}
        std::string className() const override { return "ZEITFENSTER"; }
        void timer() override { throw std::out_of_range("Slot 1001"); }

      protected:
        void ended() override { events_.push_back("destroyed"); }

      private:
        std::vector<std::string>& events_;
    };
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 12, 0, 0, 0}};
    test::ClockScope clockScope{clock};
    errorSysInit();
    shared::errorSystem().message = [&](std::string_view text) {
        const bool logged = world.readFile("ERROR.TXT").find("Slot 1001") != std::string::npos;
        events.push_back(std::string(text) + (logged ? " after the log entry" : ""));
    };
    FailingWindow window(events);
    window.registerTimer(1);
    restartLoop(converter(), *haupt, [&] {
        if (++loops == 1) {
            clock.advance(std::chrono::seconds(1));
            gui::processPendingEvents();
        }
    });
    gui::setHandlerErrorHook(nullptr);
    EXPECT_EQ(events,
              (std::vector<std::string>{"Killing:ZEITFENSTER after the log entry", "destroyed",
                                        "Killed :ZEITFENSTER after the log entry"}));
    EXPECT_FALSE(window.exists());
    EXPECT_EQ(converter().nRestarts, 1);
    EXPECT_EQ(loops, 2);
}

// The fresh instance is started as "WVAROSERIAL AUTOSTART". Here the helper run_marker stands in
// for it, copied into the current directory under that name: it writes an empty file named by
// its first argument. Operation is ended first, so that the new instance finds the port free.
TEST_F(RestartLoopTest, AnAutostartInstanceEndsOperationAndHandsOverAtTheFirstError) {
    namespace fs = std::filesystem;
    const fs::path helpers = platform::hostPath(platform::programDirectory());
    for (const auto& entry : fs::directory_iterator(helpers)) {
        if (entry.path().stem() == "run_marker") {
            fs::copy_file(entry.path(),
                          world.hostPath() / ("wvaroserial" + entry.path().extension().string()));
        }
    }
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    auto port = std::make_shared<test::FakeLine>();
    converter().lAutostart = true;
    haupt->oDw = std::make_shared<CommWindow>(*haupt, true, test::fakeOpener(port));
    ASSERT_TRUE(port->waitForWaiter()); // in operation

    restartLoop(converter(), *haupt, failingLoop());
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(converter().nRestarts, 1);
    EXPECT_TRUE(gui.op.boxes().empty());
    EXPECT_EQ(port->closes(), 1);
    EXPECT_TRUE(haupt->oDw->leaveTimer);
    ASSERT_TRUE(test::waitForFile(world.hostPath() / "AUTOSTART"));
    EXPECT_EQ(world.readFile("AUTOSTART"), ""); // no further argument
}

TEST_F(RestartLoopTest, ALoopThatEndsNormallyEndsWithoutRestart) {
    restartLoop(converter(), *haupt, [this] { ++loops; });
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(converter().nRestarts, 0);
}

} // namespace
} // namespace varo::serial

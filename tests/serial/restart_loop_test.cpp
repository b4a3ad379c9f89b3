#include "resources/serial_resources.hpp"
#include "serial/app.hpp"
#include "serial/converter_values.hpp"
#include "serial/haupt.hpp"
#include "shared/error_handler.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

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

TEST_F(RestartLoopTest, AnAutostartInstanceHandsOverAtTheFirstError) {
    converter().lAutostart = true;
    restartLoop(converter(), *haupt, failingLoop());
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(converter().nRestarts, 1);
    EXPECT_TRUE(gui.op.boxes().empty());
}

TEST_F(RestartLoopTest, ALoopThatEndsNormallyEndsWithoutRestart) {
    restartLoop(converter(), *haupt, [this] { ++loops; });
    EXPECT_EQ(loops, 1);
    EXPECT_EQ(converter().nRestarts, 0);
}

} // namespace
} // namespace varo::serial

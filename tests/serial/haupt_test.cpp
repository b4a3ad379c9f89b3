#include "serial/haupt.hpp"

#include "platform/files.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/gui/headless.hpp"
#include "platform/settings.hpp"
#include "resources/serial_menus.hpp"
#include "resources/serial_resources.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/haupt_geometry.hpp"
#include "serial/receiving.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/pump_until.hpp"
#include "tests/support/scratch_subkey.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace varo::serial {
namespace {

namespace user = gui::headless::user;
namespace command = resources::command;
using gui::Dimension;
using gui::Point;

TEST(HauptGeometry, StoredSizesOnlyMoveTheOriginOfTheFixedSizeWindow) {
    struct Case {
        StoredGeometry stored;
        Dimension screen;
        Point origin;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {1024, 768}, {222, 164}},         // nothing stored: centred
        {{440, 580, 950, 100}, {1024, 768}, {222, 164}}, // x beyond 900: centred
        {{440, 580, 120, 80}, {1024, 768}, {120, 80}},   // a stored origin stays
        {{400, 1000, 100, 100}, {800, 600}, {28, 100}},  // width bounded to 740, then moved in
        {{0, 0, 0, 0}, {600, 470}, {50, 50}},            // centring below 20 gives 50
        {{700, 500, 10, 100}, {1024, 600}, {10, 28}},    // height bounded to 540, y moved in
    };
    for (const Case& c : cases) {
        const Point origin = hauptOrigin(c.stored, c.screen);
        EXPECT_EQ(origin, c.origin) << c.stored.width << "x" << c.stored.height << " at "
                                    << c.stored.x << "," << c.stored.y;
    }
}

class HauptTest : public ::testing::Test {
  protected:
    HauptTest() {
        shared::programWindows() = {};
        shared::programWindows().settingsSubkey = subkey.name();
        shared::logState() = {};
        converter() = {};
        world.writeFile("VARO.INI", "[Fenster]\r\nHoehe=400\r\nBreite=500\r\nX-Pos=30\r\n"
                                    "Y-Pos=40\r\n");
        converter().oSuiteIni.emplace("VARO.INI");
    }
    ~HauptTest() override {
        if (haupt && haupt->exists()) {
            haupt->endWindow();
        }
        haupt.reset();
        shared::programWindows() = {};
        converter() = {};
    }

    void build() {
        haupt = std::make_shared<Haupt>();
        shared::programWindows().oHaupt = haupt.get();
        haupt->show();
        gui::processPendingEvents();
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : gui.op.boxes()) {
            texts.push_back(box.caption + ": " + box.text);
        }
        return texts;
    }
    std::uint32_t stored(const char* name) const {
        return platform::queryRTRegInt(subkey.name(), name);
    }

    test::ScratchWorld world;
    test::ScratchSubkey subkey;
    test::HeadlessGui gui{resources::serialResources()};
    std::shared_ptr<Haupt> haupt;
};

TEST_F(HauptTest, IsBuiltWithCaptionMenuStatusBarAndTheFirstRunGeometryOfVaroIni) {
    build();
    EXPECT_EQ(haupt->caption(), " Varo-Serial-Converter - 1.0-17.01.10-Build001");
    EXPECT_EQ(haupt->size(), (Dimension{580, 440}));
    EXPECT_EQ(haupt->origin(), (Point{30, 40}));
    ASSERT_NE(haupt->menu(), nullptr);
    EXPECT_EQ(haupt->menu()->item(command::beenden)->label.description, "Programm beenden");
    EXPECT_EQ(haupt->menu()->accelerator()->command(gui::key::f4, gui::modifier::alt),
              command::beenden);
    EXPECT_EQ(haupt->statusBar()->displays().size(), 3u);
    EXPECT_EQ(converter().oIpc, haupt->oIpc.get());
    EXPECT_NE(shared::programWindows().oMsgWin, nullptr);
    EXPECT_TRUE(haupt->winOk);
}

TEST_F(HauptTest, CloseBoxHidesToTheTrayUntilBeendenThenTheQuestionDecides) {
    build();
    user::closeBox(*haupt);
    gui::processPendingEvents();
    EXPECT_TRUE(haupt->exists());
    EXPECT_FALSE(haupt->isVisible());
    ASSERT_EQ(haupt->trayIcons().size(), 1u);
    EXPECT_EQ(haupt->trayIcons().front().id, trayIconId);

    user::clickTrayIcon(*haupt, trayIconId);
    gui::processPendingEvents();
    EXPECT_TRUE(haupt->isVisible());
    EXPECT_TRUE(haupt->trayIcons().empty());

    gui.op.answer(gui::box::idNo);
    user::pressKey(*haupt, gui::key::f4, gui::modifier::alt);
    gui::processPendingEvents();
    EXPECT_TRUE(haupt->exists());
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Varo-Serial Converter - Beenden: Varo-Serial wirklich Beenden ?"});

    gui.op.answer(gui::box::idYes);
    user::closeBox(*haupt);
    gui::processPendingEvents();
    EXPECT_FALSE(haupt->exists());
    EXPECT_EQ(gui.op.boxes().size(), 2u);
    EXPECT_NE(world.readFile("FMSLOG.TXT")
                  .find(" | L O G O U T (Ende von Varo-Serial) "
                        "1.0-17.01.10-Build001\r\n"),
              std::string::npos);
}

TEST_F(HauptTest, AfterARestartEveryCloseRequestEndsAtOnce) {
    build();
    converter().nRestarts = 1;
    user::closeBox(*haupt);
    gui::processPendingEvents();
    EXPECT_FALSE(haupt->exists());
    EXPECT_TRUE(gui.op.boxes().empty());
}

TEST_F(HauptTest, DebuggingTogglesWithForcedMessagesAndUnknownCommandsAreReported) {
    build();
    user::chooseMenuItem(*haupt, command::debugging);
    user::chooseMenuItem(*haupt, command::debugging);
    user::menuCommand(*haupt, 4711);
    gui::processPendingEvents();
    EXPECT_FALSE(converter().lDebug);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Hinweis: Erweiterte Logfunktionen sind -AN-",
                           "Hinweis: Erweiterte Logfunktionen sind -AUS-",
                       }));
    EXPECT_NE(
        haupt->statusBar()->message().find("Diese Funktion ist im aktuellen Fenster nicht verf\xFC"
                                           "gbar !"),
        std::string::npos);
}

TEST_F(HauptTest, EinstellungenOpensTheConverterWindowInSetupModeAsAChildOfTheShell) {
    build();
    user::chooseMenuItem(*haupt, command::einstellungen);
    gui::processPendingEvents();
    ASSERT_NE(haupt->oDw, nullptr);
    EXPECT_TRUE(haupt->oDw->exists());
    EXPECT_EQ(haupt->oDw->caption(), "Serial Converter (Einstellungen)");
    EXPECT_EQ(haupt->oDw->owner(), haupt.get());
    EXPECT_TRUE(haupt->systemMenu().itemEnabledByPosition(gui::SystemMenu::closePosition));
}

// Whether the port then opens does not matter here: a failure only ends the window with a line
// in the log, after the begin line.
TEST_F(HauptTest, AutostartWithoutEventBeginsTheSuppressionOnlyWhenAskedFor) {
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    build();
    haupt->menuCommand(nullptr, std::nullopt); // no autostart: nothing happens
    EXPECT_EQ(haupt->oDw, nullptr);
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "");

    converter().lAutostart = true;
    haupt->menuCommand(nullptr, std::nullopt); // the converter window in operation, no suppression
    ASSERT_NE(haupt->oDw, nullptr);
    EXPECT_TRUE(haupt->oDw->inBetrieb()); // opened in operation, not for setup
    EXPECT_EQ(world.readFile("FMSLOG.TXT").find("Beginn"), std::string::npos);
    EXPECT_EQ(converter().nSuppressStart, 0);
    haupt->oDw->exitButton();

    converter().lNoSerialAutostart = true;
    clock.advance(std::chrono::seconds(2));
    std::filesystem::remove(world.hostPath() / "FMSLOG.TXT");
    haupt->menuCommand(nullptr, std::nullopt);
    EXPECT_EQ(converter().nSuppressStart, 8 * 3600 + 5 * 60 + 11);
    EXPECT_TRUE(world.readFile("FMSLOG.TXT")
                    .starts_with("17.01.2010 | 08:05:11 | >>> Beginn der "
                                 "Serial-Datenpaket-Unterdr\xFC"
                                 "ckung\r\n"));
    ASSERT_NE(haupt->oDw, nullptr);
    EXPECT_TRUE(haupt->oDw->inBetrieb()); // opened in operation, not for setup
}

TEST_F(HauptTest, GeometryIsStoredAfterConstructionWithPositionsOfAtLeastFive) {
    build();
    user::resizeTo(*haupt, {600, 450});
    user::moveTo(*haupt, {2, 300});
    gui::processPendingEvents();
    EXPECT_EQ(stored("X-POS"), 5u);
    EXPECT_EQ(stored("Y-Pos"), 300u);
    EXPECT_EQ(stored("Zoomed"), 0u);
    EXPECT_EQ(stored("Breite"), static_cast<std::uint32_t>(haupt->canvasArea().width));

    platform::setRTRegInt(subkey.name(), "Hoehe", 123);
    user::maximize(*haupt);
    gui::processPendingEvents();
    EXPECT_EQ(stored("Zoomed"), 1u);
    EXPECT_EQ(stored("Hoehe"), 123u); // maximising stores nothing else
}

// From the second start on the settings store, not VARO.INI, places the window: where it was
// moved to last time (left and top distinct, so a mix-up of the two shows).
TEST_F(HauptTest, TheNextStartOpensTheWindowWhereItWasMovedTo) {
    build();
    user::resizeTo(*haupt, {600, 450});
    user::moveTo(*haupt, {120, 80});
    gui::processPendingEvents();
    haupt->endWindow();
    gui::processPendingEvents();
    ASSERT_FALSE(haupt->exists());

    build();
    EXPECT_EQ(haupt->origin(), (Point{120, 80}));
}

TEST_F(HauptTest, ShutdownErasesTheTemporaryWorkFiles) {
    world.writeFile("tmp/TEMP1.DBF", "");
    world.writeFile("tmp/TEMP2.DBT", "");
    world.writeFile("tmp/TEMP3.NTX", "");
    world.writeFile("tmp/KEEP.DBF", "");
    converter().cTmpDir = world.windowsPath() + "tmp\\";
    build();
    converter().nRestarts = 1;
    user::closeBox(*haupt);
    gui::processPendingEvents();
    const auto remaining = platform::listDirectory(converter().cTmpDir + "*.*");
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining.front().name, "KEEP.DBF");
}

// The system asks the program to end (from another thread, as the termination watch does): it
// ends without the question, and the packets still waiting get a line each before the logout.
TEST_F(HauptTest, EndRequestedByTheSystemLogsTheWaitingPacketsAsNotForwarded) {
    build();
    for (const char* packet : {"111", "$22"}) {
        ReceiveRing& ring = receiving().aBuffer;
        ring.assembling() = packet;
        ring.accept();
    }
    std::thread system([target = haupt->messageTarget()] {
        endRequested() = true;
        target.send(terminationRequest, 0, 0);
    });
    EXPECT_TRUE(test::pumpUntil([&] { return !haupt->exists(); }));
    system.join();
    endRequested() = false;
    EXPECT_TRUE(gui.op.boxes().empty());
    EXPECT_TRUE(receiving().aBuffer.empty());
    const std::string log = world.readFile("FMSLOG.TXT");
    const auto first = log.find(" | Scan-FEHLER:[111] nicht weitergegeben - Programmende\r\n");
    const auto second = log.find(" | Scan-FEHLER:[$22] nicht weitergegeben - Programmende\r\n");
    const auto logout = log.find(" | L O G O U T (Ende von Varo-Serial) ");
    ASSERT_NE(logout, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, logout);
}

TEST(LogSwitch, OnlyALogOverTwoMillionBytesIsSwitched) {
    test::ScratchWorld world;
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    shared::logState() = {};
    world.writeFile("FMSLOG.ALT", "alt");

    world.writeFile("FMSLOG.TXT", std::string(2'000'000, 'x'));
    switchLog();
    EXPECT_EQ(world.readFile("FMSLOG.ALT"), "alt");

    world.writeFile("FMSLOG.TXT", std::string(2'000'001, 'x'));
    switchLog();
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "FMSLOG.TXT"));
    const std::string switched = world.readFile("FMSLOG.ALT");
    EXPECT_EQ(switched.size(), 2'000'001u + 42u);
    EXPECT_TRUE(switched.ends_with("x17.01.2010 | 08:05:09 | >99< | LOGSWITCH\r\n"));
}

// A disk that fills up in the middle of the LOGSWITCH line: the line is left out whole, as every
// log line is, and the log is switched all the same.
TEST(LogSwitch, ALineThatMeetsAFullDiskInAShortWriteIsLeftOutWhole) {
    test::FileSizeLimit limit;
    if (!limit.bytes() || *limit.bytes() <= 2'000'000) {
        GTEST_SKIP() << "no file size limit above the switch's threshold in force (under Wine: "
                        "tools/wine-file-size-limit)";
    }
    test::ScratchWorld world;
    test::ManualClock clock{{platform::Date::fromYmd(2010, 1, 17), 8, 5, 9, 0}};
    test::ClockScope clockScope{clock};
    shared::logState() = {};
    const std::string full = std::string(*limit.bytes() - 12, 'x') + "\r\n";
    world.writeFile("FMSLOG.TXT", full);

    switchLog();
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "FMSLOG.TXT"));
    const std::string switched = world.readFile("FMSLOG.ALT");
    EXPECT_EQ(switched.size(), full.size())
        << "ends in: "
        << ::testing::PrintToString(
               switched.substr(switched.size() - std::min<std::size_t>(switched.size(), 20)));
    EXPECT_TRUE(switched == full);
}

} // namespace
} // namespace varo::serial

// The converter window's timer: how a run drains the receive ring, what it logs and pokes, the
// end of the packet suppression after an autostart, the debug lines and the log view.
#include "tests/serial/comm_window_fixture.hpp"

#include <thread>

namespace varo::test {
namespace {

using Texts = std::vector<std::string>;

const std::string noServerLine =
    "nicht weitergegeben - Hauptprogramm nicht erreichbar (DDE-Fehler 0)";

class CommWindowTimerTest : public CommWindowTest {
  protected:
    // Seconds of the day of the test's clock.
    static int secondOfDay(int hour, int minute, int second) {
        return hour * 3600 + minute * 60 + second;
    }
    std::size_t linesWith(const std::string& text) const {
        const Texts texts = logTexts();
        return static_cast<std::size_t>(
            std::count_if(texts.begin(), texts.end(),
                          [&](const auto& line) { return line.find(text) != std::string::npos; }));
    }
};

TEST_F(CommWindowTimerTest, CommandsGoToItemCommandWithoutTheirDollarAndRecordsToData) {
    StandInProcess mainProgram = startMainProgram();
    serial::CommWindow& commWindow = openInOperation();
    for (const char* packet : {"$", "$12", "4711$"}) {
        received(packet);
    }
    commWindow.timer();
    EXPECT_EQ(mainProgram.waitForRecords(3),
              (Texts{"1 Scanner Command ", "1 Scanner Command 12", "1 Scanner Data 4711$"}));
    EXPECT_EQ(logTexts(), (Texts{"Scan-OK:[$]", "Scan-OK:[$12]", "Scan-OK:[4711$]"}));
    EXPECT_EQ(boxTexts(), (Texts{"Hinweis: Scan-OK:[$]", "Hinweis: Scan-OK:[$12]",
                                 "Hinweis: Scan-OK:[4711$]"}));
}

// The whole road: bytes at the port, the edit control's state machine, the ring, the timer.
TEST_F(CommWindowTimerTest, BytesAtThePortAreForwardedByTheNextRun) {
    StandInProcess mainProgram = startMainProgram();
    serial::CommWindow& commWindow = openInOperation();
    ASSERT_TRUE(port->waitForWaiter());
    port->receive("12345\r\n$ALARM\r");
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (serial::receiving().aBuffer.waiting() < 2 && std::chrono::steady_clock::now() < until) {
        gui::serviceSends();
        std::this_thread::sleep_for(1ms);
    }
    commWindow.timer();
    EXPECT_EQ(mainProgram.waitForRecords(2),
              (Texts{"1 Scanner Data 12345", "1 Scanner Command ALARM"}));
    EXPECT_EQ(logTexts(), (Texts{"Scan-OK:[12345]", "Scan-OK:[$ALARM]"}));
}

// Packets that arrive during a run are forwarded in the same run, in their order, each poke after
// its Scan-OK line; a poke that fails is logged right after the packet's line.
TEST_F(CommWindowTimerTest, PacketsOfOneRunArePokedInOrderAndFailedPokesAreLogged) {
    serial::CommWindow& commWindow = openInOperation();
    received("A1");
    gui::post([] { received("B2"); });
    gui::post([] { received("$C3"); });
    ::testing::internal::CaptureStdout();
    const double seconds = secondsTaken([&] { commWindow.timer(); });
    const std::string console = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(logTexts(), (Texts{"Scan-OK:[A1]", "Scan-FEHLER:[A1] " + noServerLine, "Scan-OK:[B2]",
                                 "Scan-FEHLER:[B2] " + noServerLine, "Scan-OK:[$C3]",
                                 "Scan-FEHLER:[$C3] " + noServerLine}));
    EXPECT_EQ(console, "no Server\n0\nno Server\n0\nno Server\n0\n");
    EXPECT_LE(seconds, 0.65);
    EXPECT_TRUE(serial::receiving().aBuffer.empty());
}

// A refusal loses the packet; a time-out does not tell: the main program may have taken it.
TEST_F(CommWindowTimerTest, FailedPokeLinesTellALossFromAnAnswerThatDidNotCome) {
    serial::CommWindow& commWindow = openInOperation();
    {
        StandInProcess refusing = startMainProgram({.service = "", .refuse = true});
        received("R1");
        commWindow.timer();
    }
    {
        // Later than the client's reply time-out of 1.5 s.
        StandInProcess late = startMainProgram({.service = "", .delay = 2500ms});
        received("T2");
        commWindow.timer();
        EXPECT_EQ(pokesOnly(late.waitForRecords(1)), Texts{"Scanner Data T2"});
    }
    EXPECT_EQ(
        logTexts(),
        (Texts{"Scan-OK:[R1]",
               "Scan-FEHLER:[R1] nicht weitergegeben - vom Hauptprogramm abgelehnt (DDE-Fehler "
               "16393)",
               "Scan-OK:[T2]",
               "Scan-FEHLER:[T2] Weitergabe ungewiss - keine Antwort vom Hauptprogramm "
               "(DDE-Fehler 16395)"}));
}

// The system asks the program to end while a run pokes: the run stops after the poke under way
// and leaves the other packets waiting for the shell's end.
TEST_F(CommWindowTimerTest, EndRequestedDuringARunStopsTheForwardingAfterThePokeUnderWay) {
    StandInProcess mainProgram = startMainProgram({.service = "", .delay = 300ms});
    serial::CommWindow& commWindow = openInOperation();
    for (const char* packet : {"A1", "B2", "C3"}) {
        received(packet);
    }
    std::thread system([] {
        std::this_thread::sleep_for(100ms); // while the first poke waits for its answer
        serial::endRequested() = true;
    });
    commWindow.timer();
    system.join();
    serial::endRequested() = false;
    EXPECT_EQ(pokesOnly(mainProgram.waitForRecords(1)), Texts{"Scanner Data A1"});
    EXPECT_EQ(logTexts(), Texts{"Scan-OK:[A1]"});
    EXPECT_EQ(serial::receiving().aBuffer.waiting(), 2);
}

TEST_F(CommWindowTimerTest, AnEmptyRunLastsSixTenthsOfASecondThenShowsTheLogOldestFirst) {
    serial::CommWindow& commWindow = openInOperation();
    for (int line = 1; line <= 16; ++line) {
        shared::logState().logRing.add("Zeile " + std::to_string(line));
    }
    const double seconds = secondsTaken([&] { commWindow.timer(); });
    EXPECT_GE(seconds, 0.6);
    EXPECT_LE(seconds, 0.65);
    std::string expected;
    for (int line = 2; line <= 16; ++line) {
        expected += "Zeile " + std::to_string(line) + "\r\n";
    }
    EXPECT_EQ(commWindow.ui().commEdit->currentText(), expected);
    EXPECT_EQ(gui::headless::scrolledPages(*commWindow.ui().commEdit), 1);
}

TEST_F(CommWindowTimerTest, SlotsNeverWrittenShowAsEmptyLines) {
    serial::CommWindow& commWindow = openInOperation();
    commWindow.timer();
    std::string expected;
    for (int line = 1; line <= 15; ++line) {
        expected += "\r\n";
    }
    EXPECT_EQ(commWindow.ui().commEdit->currentText(), expected);
}

TEST_F(CommWindowTimerTest, DebugLinesOnlyWithExtendedLoggingAndTheMemoryLineEvery25thRun) {
    serial::CommWindow& commWindow = openInOperation();
    for (int run = 0; run < 30; ++run) {
        commWindow.timer();
    }
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "");

    serial::converter().lDebug = true;
    commWindow.timer();
    EXPECT_EQ(logTexts(), Texts{"-- TIMER --.F. 0 0"});
    // The memory line counts calls over the program's life: find the next one, then the one after.
    int runs = 1;
    while (linesWith("-- DMP -- COMMEDIT: ") == 0 && runs <= 25) {
        commWindow.timer();
        ++runs;
    }
    ASSERT_EQ(linesWith("-- DMP -- COMMEDIT: "), 1u);
    for (int run = 1; run < 25; ++run) {
        commWindow.timer();
    }
    EXPECT_EQ(linesWith("-- DMP -- COMMEDIT: "), 1u);
    commWindow.timer();
    EXPECT_EQ(linesWith("-- DMP -- COMMEDIT: "), 2u);
    EXPECT_EQ(linesWith("-- TIMER --.F. 0 0"), static_cast<std::size_t>(runs + 25));
    EXPECT_EQ(logTexts().back().substr(0, 20), "-- DMP -- COMMEDIT: ");
}

TEST_F(CommWindowTimerTest, TheSuppressionAfterAnAutostartEndsOnceAfter45Seconds) {
    const std::string endLine = ">>> E N D E der Serial-Datenpaket-Unterdr\xfc"
                                "ckung";
    serial::ConverterValues& values = serial::converter();
    values.lAutostart = true;
    values.lNoSerialAutostart = true;
    values.nSuppressStart = secondOfDay(12, 0, 0);
    serial::CommWindow& commWindow = openInOperation();
    clock.advance(44s);
    commWindow.timer();
    EXPECT_EQ(linesWith(endLine), 0u);
    EXPECT_TRUE(values.lNoSerialAutostart);
    clock.advance(1s); // 45.x seconds since the begin
    commWindow.timer();
    EXPECT_EQ(linesWith(endLine), 1u);
    EXPECT_FALSE(values.lNoSerialAutostart);
    commWindow.timer();
    EXPECT_EQ(linesWith(endLine), 1u);
}

TEST_F(CommWindowTimerTest, WithoutAutostartTheSuppressionNeverEnds) {
    serial::converter().lNoSerialAutostart = true;
    serial::converter().nSuppressStart = secondOfDay(11, 0, 0);
    serial::CommWindow& commWindow = openInOperation();
    commWindow.timer();
    EXPECT_EQ(linesWith("E N D E"), 0u);
    EXPECT_TRUE(serial::converter().lNoSerialAutostart);
}

TEST_F(CommWindowTimerTest, AcrossMidnightTheSuppressionEndsAtTheFirstRun) {
    serial::ConverterValues& values = serial::converter();
    values.lAutostart = true;
    values.lNoSerialAutostart = true;
    values.nSuppressStart = secondOfDay(23, 59, 50);
    serial::CommWindow& commWindow = openInOperation();
    clock.advance(12h); // a few seconds past midnight
    commWindow.timer();
    EXPECT_EQ(linesWith("E N D E"), 1u);
}

// During the suppression packets are shown and logged as such (never as a plain "Scan-OK"), but
// not handed on; afterwards they are poked again.
TEST_F(CommWindowTimerTest, PacketsDuringTheSuppressionAreLoggedAsSuchAndNotPoked) {
    StandInProcess mainProgram = startMainProgram();
    serial::ConverterValues& values = serial::converter();
    values.lAutostart = true;
    values.lNoSerialAutostart = true;
    values.nSuppressStart = secondOfDay(12, 0, 0);
    serial::CommWindow& commWindow = openInOperation();
    received("11111");
    commWindow.timer();
    clock.advance(50s);
    received("22222");
    commWindow.timer();
    EXPECT_EQ(mainProgram.waitForRecords(1), Texts{"1 Scanner Data 22222"});
    EXPECT_EQ(logTexts(), (Texts{"Scan-OK:[11111] (unterdr\xfc"
                                 "ckt)",
                                 ">>> E N D E der Serial-Datenpaket-Unterdr\xfc"
                                 "ckung",
                                 "Scan-OK:[22222]"}));
    EXPECT_EQ(boxTexts(), (Texts{"Hinweis: Scan-OK:[11111] (unterdr\xfc"
                                 "ckt)",
                                 "Hinweis: Scan-OK:[22222]"}));
}

TEST_F(CommWindowTimerTest, ATickDuringARunIsTurnedAway) {
    serial::converter().lDebug = true;
    serial::CommWindow& commWindow = openInOperation();
    gui::post([&] { commWindow.timer(); });
    gui::post([] { received("77"); });
    commWindow.timer();
    EXPECT_EQ(linesWith("-- TIMER --"), 1u);
    EXPECT_EQ(linesWith("Scan-OK:[77]"), 1u);
}

TEST_F(CommWindowTimerTest, EndingOperationEndsAWaitingRunWithoutTouchingTheView) {
    serial::converter().lDebug = true;
    serial::CommWindow& commWindow = openInOperation();
    gui::post([&] { commWindow.endButton(); });
    const double seconds = secondsTaken([&] { commWindow.timer(); });
    EXPECT_LT(seconds, 0.6);
    EXPECT_EQ(commWindow.ui().commEdit->currentText(), "");
    EXPECT_EQ(linesWith("-- TIMER --"), 0u);
    received("88");
    commWindow.timer(); // a window whose operation ended forwards nothing more
    EXPECT_EQ(serial::receiving().aBuffer.waiting(), 1);
}

TEST_F(CommWindowTimerTest, ARuntimeErrorLeavingARunReleasesTheGuard) {
    serial::CommWindow& commWindow = openInOperation();
    serial::converter().oIpc = nullptr;
    received("1");
    EXPECT_THROW(commWindow.timer(), std::logic_error);
    serial::converter().oIpc = &client;
    received("2");
    commWindow.timer();
    EXPECT_EQ(linesWith("Scan-OK:[2]"), 1u);
}

// Through the event loop: the window's own timer runs every second in operation and once in
// simulation.
TEST_F(CommWindowTimerTest, TheTimerTicksEverySecondInOperationAndOnceInSimulation) {
    serial::converter().lDebug = true;
    for (const bool operation : {true, false}) {
        SCOPED_TRACE(operation ? "operation" : "simulation");
        shared::logState() = {};
        world.writeFile("FMSLOG.TXT", "");
        open(operation);
        for (int second = 0; second < 3; ++second) {
            clock.advance(1s);
            gui::processPendingEvents();
        }
        EXPECT_EQ(linesWith("-- TIMER --"), operation ? 3u : 1u);
        window->exitButton();
    }
}

} // namespace
} // namespace varo::test

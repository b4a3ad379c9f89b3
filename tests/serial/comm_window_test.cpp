// The converter window: its three modes, the start of operation with its failure paths, the end
// of operation, storing the settings and the test buttons.
#include "platform/settings.hpp"
#include "tests/serial/comm_window_fixture.hpp"

namespace varo::test {
namespace {

namespace user = gui::headless::user;
using Calls = std::vector<std::string>;

// A port whose line settings are refused, or raise a runtime error, once the open is done: the
// open itself writes them once.
class RefusingProtocolPort : public platform::SerialPort {
  public:
    enum class Refusal { fail, raise };
    RefusingProtocolPort(std::unique_ptr<platform::SerialPort> port, Refusal refusal)
        : port_(std::move(port)), refusal_(refusal) {}

    platform::CommStatus setCommState(const platform::CommState& state) override {
        if (++writes_ == 1) {
            return port_->setCommState(state);
        }
        if (refusal_ == Refusal::raise) {
            throw shared::RuntimeError(shared::makeError(shared::gencode::write, "SetCommState"));
        }
        return platform::CommStatus::failure(platform::comm::errorInvalidParameter);
    }
    platform::CommStatus setupComm(std::uint32_t in, std::uint32_t out) override {
        return port_->setupComm(in, out);
    }
    platform::CommStatus purge(std::uint32_t flags) override { return port_->purge(flags); }
    platform::CommStatus getCommState(platform::CommState& state) override {
        return port_->getCommState(state);
    }
    platform::CommStatus getCommTimeouts(platform::CommTimeouts& timeouts) override {
        return port_->getCommTimeouts(timeouts);
    }
    platform::CommStatus setCommTimeouts(const platform::CommTimeouts& timeouts) override {
        return port_->setCommTimeouts(timeouts);
    }
    platform::CommStatus clearCommError(std::uint32_t& inQueue) override {
        return port_->clearCommError(inQueue);
    }
    platform::CommStatus setCommMask(std::uint32_t mask) override {
        return port_->setCommMask(mask);
    }
    platform::CommStatus waitCommEvent(std::uint32_t& events) override {
        return port_->waitCommEvent(events);
    }
    platform::ReadResult read(std::size_t count) override { return port_->read(count); }
    platform::WriteResult write(std::string_view bytes, std::chrono::milliseconds wait) override {
        return port_->write(bytes, wait);
    }
    platform::CommStatus close() override { return port_->close(); }

  private:
    std::unique_ptr<platform::SerialPort> port_;
    Refusal refusal_;
    int writes_ = 0;
};

serial::PortOpener refusingProtocol(const std::shared_ptr<FakeLine>& line,
                                    RefusingProtocolPort::Refusal refusal) {
    return [opener = fakeOpener(line), refusal](std::string_view name) {
        platform::OpenResult result = opener(name);
        result.port = std::make_unique<RefusingProtocolPort>(std::move(result.port), refusal);
        return result;
    };
}

TEST_F(CommWindowTest, SetupModeShowsTheSettingsForEditingAndOpensNoPort) {
    serial::converter().cPort = "Com4";
    serial::converter().nBaud = 19200;
    serial::converter().nParity = 1;
    serial::converter().cDatabits = "7";
    serial::converter().cStopbits = "0";
    serial::converter().nTimeout = 1500;
    const serial::CommWindow& commWindow = open(std::nullopt);
    const auto& ui = commWindow.ui();

    EXPECT_EQ(commWindow.caption(), "Serial Converter (Einstellungen)");
    EXPECT_FALSE(commWindow.inBetrieb());
    EXPECT_FALSE(commWindow.simulation);
    EXPECT_TRUE(commWindow.initial);
    EXPECT_TRUE(ui.setup->isVisible());
    EXPECT_FALSE(ui.normal->isVisible());
    EXPECT_FALSE(ui.simulation->isVisible());
    EXPECT_EQ(ui.portListBox->selectedText(), "Com4");
    EXPECT_EQ(ui.baudListBox->selectedText(), "19200");
    EXPECT_EQ(ui.parityListBox->selectedText(), "Odd");
    EXPECT_TRUE(ui.sevenButton->checked());
    EXPECT_TRUE(ui.zeroButton->checked());
    EXPECT_EQ(ui.zeroButton->caption(), "1");
    EXPECT_EQ(ui.timeout->currentText(), "1500");
    EXPECT_EQ(ui.timeout->toolTip(), "Zeit in Millissekunden ( 100 -9999 )");
    EXPECT_EQ(ui.theFixedText3->caption(), "Parit\xe4t");
    EXPECT_TRUE(ui.saveParams->isVisible());
    EXPECT_FALSE(ui.pbSendScan->isVisible());
    EXPECT_FALSE(ui.pbSendCommand->isEnabled());
    EXPECT_TRUE(ui.timeout->isEnabled());
    EXPECT_EQ(commWindow.origin(), (gui::Point{20, 20}));
    EXPECT_EQ(commWindow.size(),
              (gui::Dimension{shell.canvasArea().width - 40, shell.canvasArea().height - 40}));
    EXPECT_EQ(ui.setup->font(), (gui::Font{.face = "Microsoft Sans Serif", .points = 12}));
    EXPECT_EQ(ui.setup->textColour(), gui::predefinedColour(6));
    EXPECT_EQ(ui.commEdit->font(), (gui::Font{.face = "Courier New", .points = 7}));
    EXPECT_TRUE(port->calls().empty());
    EXPECT_TRUE(closeItemEnabled());
}

TEST_F(CommWindowTest, OperationOpensThePortWithTheSettingsAndGreysTheShellsClose) {
    serial::converter().cPort = "Com3";
    serial::converter().nBaud = 2400;
    serial::converter().nParity = 2;
    serial::converter().cDatabits = "7";
    serial::converter().cStopbits = "2";
    const serial::CommWindow& commWindow = open(true);
    const auto& ui = commWindow.ui();

    EXPECT_EQ(commWindow.caption(), "Serial Converter (Betrieb)");
    EXPECT_TRUE(commWindow.inBetrieb());
    EXPECT_TRUE(ui.normal->isVisible());
    EXPECT_FALSE(ui.setup->isVisible());
    EXPECT_EQ(ui.normal->textColour(), gui::predefinedColour(2));
    for (const gui::Control* control : std::initializer_list<const gui::Control*>{
             ui.timeout, ui.portListBox, ui.baudListBox, ui.parityListBox, ui.dataBitsGroup,
             ui.stopBitsGroup, ui.sevenButton, ui.twoButton, ui.commEdit}) {
        EXPECT_FALSE(control->isEnabled()) << control->name();
    }
    EXPECT_FALSE(ui.saveParams->isVisible());
    EXPECT_TRUE(ui.pbSendScan->isVisible() && ui.pbSendScan->isEnabled());
    EXPECT_TRUE(ui.pbSendCommand->isVisible() && ui.pbSendCommand->isEnabled());
    EXPECT_EQ(port->opens(), 1);
    EXPECT_EQ(port->state.baudRate, 2400u);
    EXPECT_EQ(port->state.parity, platform::comm::evenParity);
    EXPECT_EQ(port->state.byteSize, 7);
    EXPECT_EQ(port->state.stopBits, platform::comm::twoStopBits);
    EXPECT_TRUE(port->waitForWaiter()); // the receive events are watched
    EXPECT_FALSE(closeItemEnabled());
    user::closeBox(shell);
    gui::processPendingEvents();
    EXPECT_TRUE(shell.exists());
}

TEST_F(CommWindowTest, SimulationIsOperationWithItsOwnCaptionAndLabel) {
    const serial::CommWindow& commWindow = open(false);
    EXPECT_EQ(commWindow.caption(), "Serial-Converter (Simulation)");
    EXPECT_TRUE(commWindow.inBetrieb());
    EXPECT_TRUE(commWindow.simulation);
    EXPECT_TRUE(commWindow.ui().simulation->isVisible());
    EXPECT_FALSE(commWindow.ui().normal->isVisible());
    EXPECT_EQ(commWindow.ui().simulation->textColour(), gui::predefinedColour(4));
    EXPECT_EQ(port->opens(), 1);
}

TEST_F(CommWindowTest, EndButtonClosesThePortAndGivesTheShellItsCloseBack) {
    serial::CommWindow& commWindow = open(true);
    ASSERT_TRUE(port->waitForWaiter());
    commWindow.endButton();
    EXPECT_TRUE(commWindow.leaveTimer);
    EXPECT_EQ(port->closes(), 1);
    EXPECT_FALSE(port->waiting());
    EXPECT_FALSE(commWindow.ui().pbSendScan->isEnabled());
    EXPECT_FALSE(commWindow.ui().pbSendCommand->isEnabled());
    EXPECT_TRUE(commWindow.ui().exitButton->isEnabled());
    EXPECT_TRUE(closeItemEnabled());
    EXPECT_TRUE(commWindow.exists());
}

TEST_F(CommWindowTest, SchliessenEndsOperationAndTheWindow) {
    serial::CommWindow& commWindow = open(true);
    user::click(*commWindow.ui().exitButton);
    gui::processPendingEvents();
    EXPECT_FALSE(commWindow.exists());
    EXPECT_EQ(port->closes(), 1);
    EXPECT_TRUE(closeItemEnabled());
}

TEST_F(CommWindowTest, APortThatCannotBeOpenedIsReportedInABoxAndEndsTheWindow) {
    serial::converter().cPort = "Com7";
    port->failOn("open", platform::comm::errorFileNotFound);
    const serial::CommWindow& commWindow = open(true);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Serial Converter (Betrieb): Fehler beim \xd6"
                                                   "ffnen von Com7 - CreateFile failed in Open."});
    EXPECT_FALSE(commWindow.exists());
    EXPECT_TRUE(commWindow.leaveTimer);
    EXPECT_TRUE(closeItemEnabled());
    EXPECT_EQ(world.readFile("FMSLOG.TXT"), "");
}

// A stored port is found in the list without regard to case; one that the list lacks is
// opened, and named, as it was stored.
TEST_F(CommWindowTest, TheStoredPortIsOpenedInTheListsSpellingOrAsStored) {
    const std::pair<const char*, const char*> cases[] = {
        {"COM2", "Com2"}, {"com9", "Com9"}, {"Com99", "Com99"}};
    for (const auto& [stored, opened] : cases) {
        serial::converter().cPort = stored;
        std::vector<std::string> names;
        port->failOn("open", platform::comm::errorFileNotFound);
        const auto opener = fakeOpener(port);
        open(true, [&](std::string_view name) {
            names.emplace_back(name);
            return opener(name);
        });
        EXPECT_EQ(names, std::vector<std::string>{opened}) << stored;
        EXPECT_EQ(boxTexts().back(), std::string("Serial Converter (Betrieb): Fehler beim \xd6"
                                                 "ffnen von ") +
                                         opened + " - CreateFile failed in Open.");
    }
}

TEST_F(CommWindowTest, RefusedLineSettingsAreReportedAndThePortClosedAgain) {
    const serial::CommWindow& commWindow =
        open(true, refusingProtocol(port, RefusingProtocolPort::Refusal::fail));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Serial Converter (Betrieb): SetCommState failed in SetProtocol."});
    EXPECT_FALSE(commWindow.exists());
    EXPECT_EQ(port->opens(), 1);
    EXPECT_EQ(port->closes(), 1);
    EXPECT_TRUE(closeItemEnabled());
}

TEST_F(CommWindowTest, AfterAnAutostartAFailureIsLoggedNotShownAndThePortClosed) {
    serial::converter().lAutostart = true;
    const serial::CommWindow& commWindow =
        open(true, refusingProtocol(port, RefusingProtocolPort::Refusal::fail));
    EXPECT_TRUE(gui.op.boxes().empty());
    EXPECT_EQ(logTexts(), std::vector<std::string>{"SetCommState failed in SetProtocol."});
    EXPECT_FALSE(commWindow.exists());
    EXPECT_EQ(port->closes(), 1);
    EXPECT_TRUE(closeItemEnabled());
}

TEST_F(CommWindowTest, AfterAnAutostartAPortThatCannotBeOpenedIsLogged) {
    serial::converter().lAutostart = true;
    port->failOn("open", platform::comm::errorAccessDenied);
    const serial::CommWindow& commWindow = open(true);
    EXPECT_TRUE(gui.op.boxes().empty());
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Fehler beim \xd6"
                                                   "ffnen von Com2 - CreateFile failed in Open."});
    EXPECT_FALSE(commWindow.exists());
    EXPECT_EQ(port->closes(), 0);
}

// A runtime error before any step named the failure still ends operation: the port is not left
// open behind a window that shows nothing, also after an autostart.
TEST_F(CommWindowTest, ARuntimeErrorWhileStartingEndsOperationInBothStarts) {
    for (const bool autostart : {false, true}) {
        SCOPED_TRACE(autostart ? "autostart" : "started by hand");
        serial::converter().lAutostart = autostart;
        const auto closesBefore = port->closes();
        const serial::CommWindow& commWindow =
            open(true, refusingProtocol(port, RefusingProtocolPort::Refusal::raise));
        EXPECT_FALSE(commWindow.exists());
        EXPECT_EQ(port->closes(), closesBefore + 1);
        EXPECT_TRUE(closeItemEnabled());
    }
    const std::string report = "Laufzeitfehler beim Start des Betriebs an Com2 - SetCommState";
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Serial Converter (Betrieb): " + report});
    EXPECT_EQ(logTexts(), std::vector<std::string>{report});
    EXPECT_NE(world.readFile("ERROR.TXT").find("SetCommState"), std::string::npos);
}

TEST_F(CommWindowTest, SavingStoresTheSettingsAndTakesThemIntoTheRunningProgram) {
    serial::converter().nAuswerter = 3;
    serial::CommWindow& commWindow = open(std::nullopt);
    const auto& ui = commWindow.ui();
    user::selectItem(*ui.portListBox, 4);
    user::selectItem(*ui.baudListBox, 6);
    user::selectItem(*ui.parityListBox, 3);
    user::click(*ui.sevenButton);
    user::click(*ui.twoButton);
    user::type(*ui.timeout, "250");
    user::click(*ui.saveParams);
    user::click(*ui.exitButton);
    gui::processPendingEvents();

    const serial::ConverterValues& values = serial::converter();
    EXPECT_EQ(values.cPort, "Com5");
    EXPECT_EQ(values.nBaud, 19200);
    EXPECT_EQ(values.cParity, "Odd");
    EXPECT_EQ(values.nParity, 1);
    EXPECT_EQ(values.cDatabits, "7");
    EXPECT_EQ(values.cStopbits, "2");
    EXPECT_EQ(values.nTimeout, 250);
    const std::string& key = subkey.name();
    EXPECT_EQ(platform::queryRTRegString(key, "SerialPort"), "Com5");
    EXPECT_EQ(platform::queryRTRegInt(key, "Baudrate"), 19200u);
    EXPECT_EQ(platform::queryRTRegString(key, "Parity"), "Odd");
    EXPECT_EQ(platform::queryRTRegString(key, "Databits"), "7");
    EXPECT_EQ(platform::queryRTRegString(key, "Stopbits"), "2");
    EXPECT_EQ(platform::queryRTRegInt(key, "Auswerter"), 3u);
    EXPECT_EQ(platform::queryRTRegInt(key, "Timeout"), 250u);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Hinweis: Einstellungen wurden gespeichert !"});
    EXPECT_FALSE(commWindow.exists());
    EXPECT_TRUE(port->calls().empty());
}

TEST_F(CommWindowTest, ADuplicateWindowOutside100To10000IsStoredAndShownAs1000) {
    struct Case {
        const char* typed;
        std::uint32_t kept;
    };
    for (const Case& entry : {Case{"", 1000}, Case{"99", 1000}, Case{"100", 100},
                              Case{"9999", 9999}, Case{"10001", 1000}}) {
        SCOPED_TRACE(entry.typed);
        serial::CommWindow& commWindow = open(std::nullopt);
        user::type(*commWindow.ui().timeout, entry.typed);
        gui::processPendingEvents();
        commWindow.saveParams();
        EXPECT_EQ(serial::converter().nTimeout, static_cast<int>(entry.kept));
        EXPECT_EQ(platform::queryRTRegInt(subkey.name(), "Timeout"), entry.kept);
        EXPECT_EQ(commWindow.ui().timeout->currentText(), std::to_string(entry.kept));
    }
}

TEST_F(CommWindowTest, TestButtonsPokeOnlyInOperation) {
    StandInProcess mainProgram = startMainProgram();
    serial::CommWindow& setup = open(std::nullopt);
    setup.pbSendScan();
    setup.pbSendCommand();
    setup.endWindow();

    serial::CommWindow& operation = openInOperation();
    operation.pbSendScan();
    EXPECT_GE(secondsTaken([&] { operation.pbSendCommand(); }), 4.0);
    EXPECT_EQ(mainProgram.waitForRecords(4),
              (Calls{"1 Scanner Data 1234567890", "1 Scanner Command 1", "1 Scanner Command 2",
                     "1 Scanner Command 3"}));
}

} // namespace
} // namespace varo::test

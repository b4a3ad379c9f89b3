#include "serial/comm_window.hpp"

#include "platform/clock.hpp"
#include "platform/gui/boxes.hpp"
#include "platform/settings.hpp"
#include "platform/text.hpp"
#include "serial/converter_values.hpp"
#include "serial/my_ipc_client.hpp"
#include "serial/receiving.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "shared/memory_dump.hpp"
#include "shared/message.hpp"
#include "shared/program_windows.hpp"
#include "shared/wait_routine.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace varo::serial {

namespace {

// The timer's guard against nested runs, for all converter windows together: a run waits with
// WARTE, which lets further ticks in.
bool lInTimer = false;

class TimerRun {
  public:
    TimerRun() { lInTimer = true; }
    ~TimerRun() { lInTimer = false; }
    TimerRun(const TimerRun&) = delete;
    TimerRun& operator=(const TimerRun&) = delete;
};

constexpr long long shortestRun = 60;    // hundredths of a second a timer run keeps draining
constexpr double suppressionLength = 45; // seconds of packet suppression after an autostart
constexpr int closeItem = gui::SystemMenu::closePosition;

long long numberIn(std::string_view text) {
    long long number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
}

long long numberOf(const gui::Value& value) {
    if (const auto* number = std::get_if<long long>(&value)) {
        return *number;
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return numberIn(*text);
    }
    return 0;
}

std::string textOf(const gui::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<long long>(&value)) {
        return std::to_string(*number);
    }
    return {};
}

// The list's spelling of a stored port: an admin or an older program may have stored "COM2".
// A port that the list lacks keeps its stored text.
std::string listedPort(const std::string& stored) {
    for (const std::string_view port : ConverterValues::aPorts) {
        if (platform::equalsIgnoreCase(port, stored)) {
            return std::string(port);
        }
    }
    return stored;
}

gui::Font labelFont() {
    return gui::Font{.face = "Microsoft Sans Serif", .points = 12};
}

MyIpcClient& scannerClient() {
    if (converter().oIpc == nullptr) {
        throw std::logic_error("the converter window needs the shell's scanner client");
    }
    return *converter().oIpc;
}

// The log line of a packet whose poke failed. It tells a sure loss (no main program, a refusal,
// a failure before the value went out) from a poke whose answer did not come: the main program
// may have taken that packet, so the line must not claim that it was lost.
std::string failedPokeLine(const std::string& packet, const platform::PokeResult& result) {
    std::string outcome;
    switch (result.failureKind()) {
    case platform::PokeFailure::noServer:
        outcome = "nicht weitergegeben - Hauptprogramm nicht erreichbar";
        break;
    case platform::PokeFailure::refused:
        outcome = "nicht weitergegeben - vom Hauptprogramm abgelehnt";
        break;
    case platform::PokeFailure::noAnswer:
        outcome = "Weitergabe ungewiss - keine Antwort vom Hauptprogramm";
        break;
    case platform::PokeFailure::notSent:
        outcome = "nicht weitergegeben";
        break;
    }
    return "Scan-FEHLER:[" + packet + "] " + outcome + " (DDE-Fehler " +
           std::to_string(result.errorType) + ")";
}

// The packet suppression of an autostart: from the shell's begin line to the timer's end line.
bool suppressingPackets() {
    return converter().lAutostart && converter().lNoSerialAutostart;
}

} // namespace

CommWindow::CommWindow(gui::Window& owner, std::optional<bool> mode, PortOpener opener)
    : DataWindow(owner, "CommWindow") {
    bindControls(std::move(opener));
    setCaption("Serial Converter (Einstellungen)");
    postInit(mode);
}

void CommWindow::bindControls(PortOpener opener) {
    ui_.theFixedText1 = &bind<gui::FixedText>(100, "THEFIXEDTEXT1");
    ui_.portListBox = &bind<gui::ComboBox>(101, "PORTLISTBOX");
    for (std::string_view port : ConverterValues::aPorts) {
        ui_.portListBox->addItem(port);
    }
    ui_.theFixedText2 = &bind<gui::FixedText>(102, "THEFIXEDTEXT2");
    ui_.baudListBox = &bind<gui::ComboBox>(103, "BAUDLISTBOX");
    for (int baud : ConverterValues::aBaud) {
        ui_.baudListBox->addItem(std::to_string(baud), static_cast<long long>(baud));
    }
    ui_.theFixedText3 = &bind<gui::FixedText>(104, "THEFIXEDTEXT3");
    ui_.parityListBox = &bind<gui::ComboBox>(105, "PARITYLISTBOX");
    for (const ParityChoice& parity : ConverterValues::aParity) {
        ui_.parityListBox->addItem(parity.name, static_cast<long long>(parity.code));
    }
    ui_.theFixedText4 = &bind<gui::FixedText>(106, "THEFIXEDTEXT4");
    ui_.timeout = &bind<gui::SingleLineEdit>(107, "TIMEOUT");
    ui_.timeout->setPicture("9999");
    ui_.timeout->setNumeric(true);
    ui_.timeout->setToolTip("Zeit in Millissekunden ( 100 -9999 )");
    ui_.sevenButton = &bind<gui::RadioButton>(108, "SEVENBUTTON");
    ui_.eightButton = &bind<gui::RadioButton>(109, "EIGHTBUTTON");
    ui_.theGroupBox1 = &bind<gui::GroupBox>(110, "THEGROUPBOX1");
    ui_.zeroButton = &bind<gui::RadioButton>(111, "ZEROBUTTON");
    ui_.twoButton = &bind<gui::RadioButton>(112, "TWOBUTTON");
    ui_.dataBitsGroup = &bind<gui::RadioButtonGroup>(
        113, "DATABITSGROUP",
        std::vector<std::pair<gui::RadioButton*, gui::Value>>{{ui_.sevenButton, std::string("7")},
                                                              {ui_.eightButton, std::string("8")}});
    ui_.normal = &bind<gui::FixedText>(114, "NORMAL");
    ui_.normal->setFont(labelFont());
    ui_.normal->setTextColour(gui::predefinedColour(2));
    ui_.setup = &bind<gui::FixedText>(115, "SETUP");
    ui_.setup->setFont(labelFont());
    ui_.setup->setTextColour(gui::predefinedColour(6));
    ui_.commEdit = &bind<SerialMle>(116, "COMMEDIT", nullptr, std::move(opener));
    ui_.commEdit->setFont(gui::Font{.face = "Courier New", .points = 7});
    ui_.commEdit->setTextColour(gui::predefinedColour(1));
    ui_.commEdit->setBackground(gui::predefinedColour(7));
    ui_.stopBitsGroup = &bind<gui::RadioButtonGroup>(
        117, "STOPBITSGROUP",
        std::vector<std::pair<gui::RadioButton*, gui::Value>>{{ui_.zeroButton, std::string("0")},
                                                              {ui_.twoButton, std::string("2")}});
    ui_.pbSendScan = &bind<gui::PushButton>(118, "PBSENDSCAN");
    ui_.pbSendCommand = &bind<gui::PushButton>(119, "PBSENDCOMMAND");
    ui_.saveParams = &bind<gui::PushButton>(120, "SAVEPARAMS");
    ui_.simulation = &bind<gui::FixedText>(121, "SIMULATION");
    ui_.simulation->setFont(labelFont());
    ui_.simulation->setTextColour(gui::predefinedColour(4));
    ui_.exitButton = &bind<gui::PushButton>(122, "EXITBUTTON");
    onButton(118, [this] { pbSendScan(); });
    onButton(119, [this] { pbSendCommand(); });
    onButton(120, [this] { saveParams(); });
    onButton(122, [this] { exitButton(); });
}

void CommWindow::postInit(std::optional<bool> mode) {
    if (!mode) {
        ui_.setup->show();
    } else if (!*mode) {
        inBetrieb_ = true;
        simulation = true;
        ui_.simulation->show();
    } else {
        inBetrieb_ = true;
        ui_.normal->show();
    }
    initial = true;

    // No frame of its own: it fills the shell's canvas with a margin of 20 pixels.
    setStyle(gui::style::sysMenu | gui::style::maximizeBox | gui::style::minimizeBox |
                 gui::style::border | gui::style::dlgFrame | gui::style::thickFrame,
             false);
    if (Window* shell = owner()) {
        const gui::Dimension canvas = shell->canvasArea();
        setOrigin({20, 20});
        setSize({canvas.width - 40, canvas.height - 40});
    }

    const ConverterValues& values = converter();
    ui_.portListBox->setValue(listedPort(values.cPort));
    ui_.baudListBox->setValue(static_cast<long long>(values.nBaud));
    ui_.parityListBox->setValue(static_cast<long long>(values.nParity));
    ui_.dataBitsGroup->setValue(values.cDatabits);
    ui_.stopBitsGroup->setValue(values.cStopbits);
    ui_.timeout->setValue(static_cast<long long>(values.nTimeout));
    for (gui::Control* control : std::initializer_list<gui::Control*>{
             ui_.baudListBox, ui_.timeout, ui_.parityListBox, ui_.sevenButton, ui_.eightButton,
             ui_.zeroButton, ui_.twoButton}) {
        control->enable();
    }

    for (gui::PushButton* button : {ui_.pbSendScan, ui_.pbSendCommand}) {
        button->hide();
        button->disable();
    }
    if (!inBetrieb_) {
        return;
    }
    setCaption(simulation ? "Serial-Converter (Simulation)" : "Serial Converter (Betrieb)");
    // A radio-button group is disabled with its buttons.
    for (gui::Control* control : std::initializer_list<gui::Control*>{
             ui_.timeout, ui_.portListBox, ui_.baudListBox, ui_.parityListBox, ui_.dataBitsGroup,
             ui_.sevenButton, ui_.eightButton, ui_.stopBitsGroup, ui_.zeroButton, ui_.twoButton,
             ui_.commEdit}) {
        control->disable();
    }
    ui_.saveParams->hide();
    for (gui::PushButton* button : {ui_.pbSendScan, ui_.pbSendCommand}) {
        button->show();
        button->enable();
    }
    betrieb();
    if (!exists()) {
        return;
    }
    shared::warte(0.5);
    registerTimer(1, simulation);
}

gui::SystemMenu* CommWindow::shellSystemMenu() {
    Window* shell = owner();
    return shell != nullptr ? &shell->systemMenu() : nullptr;
}

void CommWindow::betrieb() {
    Serial& device = ui_.commEdit->device();
    // A stored port that the list lacks is opened by its stored name, so a failure names it.
    std::string port = ui_.portListBox->selectedText();
    if (port.empty()) {
        port = converter().cPort;
    }
    std::string errorText;
    bool opened = false;
    bool failed = false;
    const auto error = shared::recoveryBlock([&] {
        if (!device.open(port)) {
            errorText = "Fehler beim \xd6"
                        "ffnen von " +
                        port + " - " + device.errorDesc();
            failed = true;
            return;
        }
        opened = true;
        device.baud(numberOf(ui_.baudListBox->value()));
        device.parity(numberOf(ui_.parityListBox->value()));
        device.byteSize(numberOf(ui_.dataBitsGroup->value()));
        device.stopBits(numberOf(ui_.stopBitsGroup->value()));
        if (!device.setProtocol()) {
            errorText = device.errorDesc();
            failed = true;
            return;
        }
        device.enableEvents(platform::comm::evRxChar);
        // While the port is in operation the shell cannot be closed from its system menu.
        if (gui::SystemMenu* menu = shellSystemMenu()) {
            menu->enableItemByPosition(closeItem, false);
        }
    });
    if (!failed && !error) {
        return;
    }
    if (errorText.empty()) {
        // A runtime error (already in the error log) struck before any step named the failure.
        errorText = "Laufzeitfehler beim Start des Betriebs an " + port;
        if (!error->description.empty()) {
            errorText += " - " + error->description;
        }
    }
    failedBetrieb(errorText, opened);
}

// Every failure ends operation and the window. Started by hand, the user is told in a box;
// after an autostart nobody watches the screen, so the failure goes to the log.
void CommWindow::failedBetrieb(std::string errorText, bool opened) {
    if (!converter().lAutostart) {
        gui::ErrorBox(this, errorText).show();
        exitButton();
        return;
    }
    shared::logFile(errorText);
    if (opened) {
        ui_.commEdit->device().close();
    }
    endWindow();
}

void CommWindow::timer() {
    if (lInTimer) {
        return;
    }
    const TimerRun run;
    const double start = platform::secondsOfDay();
    endPacketSuppression();
    ReceiveRing& ring = receiving().aBuffer;
    // The clock counts hundredths; counting them whole keeps a run from waiting a step too long
    // when the difference of two readings comes out a hair below 0.6.
    const auto hundredthsRun = [start] {
        return std::llround(std::abs(platform::secondsOfDay() - start) * 100);
    };
    while (!ring.empty() || hundredthsRun() < shortestRun) {
        if (leaveTimer || !exists() || endRequested()) {
            return; // at the end of the program the packets left are logged as not forwarded
        }
        if (ring.empty()) {
            shared::warte(0.1);
            continue;
        }
        forward(ring.take());
    }
    const ConverterValues& values = converter();
    if (values.lDebug) {
        shared::logFile("-- TIMER --" + std::string(fmsBereit ? ".T. " : ".F. ") +
                        std::to_string(timeout) + " " + std::to_string(nFmsAbfrage));
    }
    refreshLogView();
    if (values.lDebug) {
        if (const std::string dump = shared::memoryDump("COMMEDIT:"); !dump.empty()) {
            shared::logFile("-- DMP -- " + dump);
        }
    }
}

void CommWindow::endPacketSuppression() {
    ConverterValues& values = converter();
    if (suppressingPackets() &&
        std::abs(platform::secondsOfDay() - values.nSuppressStart) > suppressionLength) {
        shared::logFile(">>> E N D E der Serial-Datenpaket-Unterdr\xfc"
                        "ckung");
        values.lNoSerialAutostart = false;
    }
}

// Shows and logs the packet, then pokes it: a command ("$" first) to item "Command" without its
// "$", anything else to item "Data". During the packet suppression it is shown and logged as
// such and not poked, so that the screen does not read as if it had been handed on. A poke that
// fails is logged, so the log tells which packets never reached the main program, and which may
// not have.
void CommWindow::forward(const std::string& packet) {
    const std::string line = "Scan-OK:[" + packet + "]";
    if (suppressingPackets()) {
        const std::string heldBack = line + " (unterdr\xfc"
                                            "ckt)";
        shared::nachricht(heldBack);
        shared::logFile(heldBack);
        return;
    }
    shared::nachricht(line);
    shared::logFile(line);
    const bool command = !packet.empty() && packet.front() == '$';
    const platform::PokeResult result =
        command ? scannerClient().changeData(scanner::topic, scanner::commandItem, packet.substr(1))
                : scannerClient().changeData(scanner::topic, scanner::dataItem, packet);
    if (!result) {
        shared::logFile(failedPokeLine(packet, result));
    }
}

// The 15 newest log lines, oldest first, each ended by CR LF, scrolled one page down.
void CommWindow::refreshLogView() {
    std::string text;
    for (const std::string& line : shared::logState().logRing.oldestFirst()) {
        text += line + "\r\n";
    }
    ui_.commEdit->setCurrentText(text);
    ui_.commEdit->scrollPageDown();
}

void CommWindow::endButton() {
    registerTimer(0);
    leaveTimer = true;
    Serial& device = ui_.commEdit->device();
    device.disableEvents();
    device.close();
    ui_.pbSendScan->disable();
    ui_.pbSendCommand->disable();
    ui_.exitButton->enable();
    if (gui::SystemMenu* menu = shellSystemMenu()) {
        menu->enableItemByPosition(closeItem, true);
    }
}

void CommWindow::exitButton() {
    if (inBetrieb_) {
        endButton();
    }
    endWindow();
}

void CommWindow::saveParams() {
    ConverterValues& values = converter();
    values.cPort = textOf(ui_.portListBox->value());
    values.nBaud = static_cast<int>(numberOf(ui_.baudListBox->value()));
    values.nParity = static_cast<int>(numberOf(ui_.parityListBox->value()));
    values.cParity = ui_.parityListBox->selectedText();
    values.cDatabits = textOf(ui_.dataBitsGroup->value());
    values.cStopbits = textOf(ui_.stopBitsGroup->value());
    long long duplicateWindow = numberOf(ui_.timeout->value());
    if (duplicateWindow > 10000 || duplicateWindow < 100) {
        duplicateWindow = 1000;
        ui_.timeout->setValue(duplicateWindow);
    }
    values.nTimeout = static_cast<int>(duplicateWindow);

    const std::string& subkey = shared::programWindows().settingsSubkey;
    platform::setRTRegString(subkey, "SerialPort", values.cPort);
    platform::setRTRegInt(subkey, "Baudrate", static_cast<std::uint32_t>(values.nBaud));
    platform::setRTRegString(subkey, "Parity", values.cParity);
    platform::setRTRegString(subkey, "Databits", values.cDatabits);
    platform::setRTRegString(subkey, "Stopbits", values.cStopbits);
    platform::setRTRegInt(subkey, "Auswerter", static_cast<std::uint32_t>(values.nAuswerter));
    platform::setRTRegInt(subkey, "Timeout", static_cast<std::uint32_t>(values.nTimeout));
    auswerterModus();
    shared::nachricht("Einstellungen wurden gespeichert !", true);
}

void CommWindow::auswerterModus() {}

void CommWindow::pbSendScan() {
    if (inBetrieb_) {
        scannerClient().changeData(scanner::topic, scanner::dataItem, "1234567890");
    }
}

void CommWindow::pbSendCommand() {
    if (!inBetrieb_) {
        return;
    }
    shared::warte(3);
    scannerClient().changeData(scanner::topic, scanner::commandItem, "1");
    shared::warte(1);
    scannerClient().changeData(scanner::topic, scanner::commandItem, "2");
    scannerClient().changeData(scanner::topic, scanner::commandItem, "3");
}

} // namespace varo::serial

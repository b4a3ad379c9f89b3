#include "serial/haupt.hpp"

#include "platform/clock.hpp"
#include "platform/files.hpp"
#include "platform/gui/boxes.hpp"
#include "platform/settings.hpp"
#include "platform/text.hpp"
#include "resources/serial_menus.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/extras.hpp"
#include "serial/haupt_geometry.hpp"
#include "serial/receiving.hpp"
#include "serial/startup_checks.hpp"
#include "shared/log_writers.hpp"
#include "shared/message.hpp"
#include "shared/msg_win.hpp"
#include "shared/program_windows.hpp"
#include "shared/resource_classes.hpp"
#include "shared/settings_store.hpp"
#include "shared/wait_routine.hpp"

#include <algorithm>

namespace varo::serial {

namespace {

namespace command = resources::command;

const std::string& subkey() {
    return shared::programWindows().settingsSubkey;
}

StoredGeometry storedGeometry() {
    if (const int height = storedInt("Hoehe"); height != 0) {
        return {height, storedInt("Breite"), storedInt("X-Pos"), storedInt("Y-Pos")};
    }
    const shared::IniFileSpec& ini = *converter().oSuiteIni;
    const auto read = [&](std::string_view key) {
        return static_cast<int>(ini.getInt("Fenster", key));
    };
    return {read("Hoehe"), read("Breite"), read("X-Pos"), read("Y-Pos")};
}

// Stores a value only when it differs from the stored one.
void storeIfChanged(std::string_view name, int value) {
    if (storedInt(name) != value) {
        shared::mySetRTRegInt(subkey(), name, value);
    }
}

} // namespace

HauptMenu::HauptMenu() : Menu("HAUPTMENU") {
    registerPopup(0,
                  {"_VAROSERIAL_CONVERTER", "Varo-Serial Converter", "FMS - Auswerter", "001-001"});
    registerItem(command::einstellungen,
                 {"VAROSERIAL_CONVERTER_EINSTELLUNGEN", "Einstellungen", "", " "});
    registerItem(command::betrieb, {"VAROSERIAL_CONVERTER_BETRIEB", "Betrieb", "", ""});
    registerItem(command::debugging, {"VAROSERIAL_CONVERTER_DEBUGGING_EINF2AUSSCHALTEN",
                                      "Debugging ein/ausschalten", "", ""});
    registerItem(command::extras, {"VAROSERIAL_CONVERTER_EXTRAS", "Extras", "", ""});
    registerItem(command::beenden, {"BEENDEN", "&Beenden\tALT+F4", "Programm beenden", "120-016"});
    setAccelerator(std::make_shared<HauptMenuAccelerator>());
}

Haupt::Haupt(gui::Window* owner) : ShellWindow(owner) {
    shared::ProgramWindows& windows = shared::programWindows();
    if (!windows.lNoMsgPopUp) {
        msgWin_ = std::make_unique<shared::MsgWin>(this);
        windows.oMsgWin = msgWin_.get();
    }
    qdr = platform::trimRight(platform::defaultDirectory());
    if (!qdr.ends_with('\\')) {
        qdr += '\\';
    }
    const StoredGeometry stored = storedGeometry();

    setIcon(shared::VaroIconSm());
    setIconSm(shared::VaroIconSm());
    auto menu = std::make_shared<HauptMenu>();
    menu->setAutoUpdate(0);
    setMenu(menu);
    setCaption(instanceCaption());

    setSize(hauptSize);
    setOrigin(hauptOrigin(stored, gui::screenSize()));

    shared::enableStatusDisplays(*this);

    winOk = true;
    lInitDone_ = true;
    oIpc = std::make_unique<MyIpcClient>(scanner::service);
    converter().oIpc = oIpc.get();
}

Haupt::~Haupt() {
    if (converter().oIpc == oIpc.get()) {
        converter().oIpc = nullptr;
    }
    shared::ProgramWindows& windows = shared::programWindows();
    if (windows.oMsgWin == msgWin_.get()) {
        windows.oMsgWin = nullptr;
    }
}

std::intptr_t Haupt::dispatch(const gui::Message& message) {
    if (message.number != terminationRequest) {
        return ShellWindow::dispatch(message);
    }
    lAllowClose = true;
    if (exists()) {
        endWindow();
    }
    return 1;
}

void Haupt::menuCommand(const gui::MenuCommandEvent* event, std::optional<gui::Point>) {
    ConverterValues& values = converter();
    int id = 0;
    if (event != nullptr) {
        id = event->itemId;
    } else {
        if (!values.lAutostart) {
            return;
        }
        if (values.lNoSerialAutostart) {
            values.nSuppressStart = static_cast<int>(platform::secondsOfDay());
            shared::logFile(">>> Beginn der Serial-Datenpaket-Unterdr\xFC"
                            "ckung");
        }
        id = command::betrieb;
    }
    switch (id) {
    case command::toTop:
        toTop();
        break;
    case command::einstellungen:
        openConverterWindow(std::nullopt);
        break;
    case command::betrieb:
        openConverterWindow(true);
        break;
    case command::debugging:
        values.lDebug = !values.lDebug;
        shared::nachricht(values.lDebug ? "Erweiterte Logfunktionen sind -AN-"
                                        : "Erweiterte Logfunktionen sind -AUS-",
                          true);
        break;
    case command::extras: {
        Extras extras(this);
        extras.show();
        break;
    }
    case command::beenden:
        beenden();
        break;
    default:
        shared::nachricht("Diese Funktion ist im aktuellen Fenster nicht verf\xFC"
                          "gbar !");
    }
}

// A new converter window takes the place in ODW; one opened before stays open until it ends.
void Haupt::openConverterWindow(std::optional<bool> mode) {
    oDw = std::make_shared<CommWindow>(*this, mode);
    oDw->keepWhileOpen();
    oDw->show();
}

void Haupt::beenden() {
    lAllowClose = true;
    endWindow(true);
}

void Haupt::hideToTray() {
    addTrayIcon(shared::VaroIconSm(), trayIconId, trayTip);
    hide();
}

bool Haupt::queryClose() {
    ShellWindow::queryClose();
    if (converter().nRestarts != 0) {
        return true;
    }
    if (!lAllowClose) {
        hideToTray();
        return false;
    }
    const gui::TextBox question(this, "Varo-Serial Converter - Beenden",
                                "Varo-Serial wirklich Beenden ?",
                                gui::box::yesNo | gui::box::iconQuestion);
    return question.show() == gui::box::idYes;
}

void Haupt::trayIconClicked(const gui::TrayIconEvent&) {
    show();
    deleteTrayIcon(trayIconId);
}

void Haupt::close() {
    ShellWindow::close();
    if (oDw && !oDw->leaveTimer) {
        oDw->exitButton();
        shared::warte(0.2);
    }
    logPacketsLeft();
    shared::logFile("L O G O U T (Ende von Varo-Serial) " + std::string(programVersion));
    deleteTemporaryFiles();
    switchLog();
    shared::ProgramWindows& windows = shared::programWindows();
    if (windows.oMsgWin != nullptr && windows.oMsgWin->winAktiv) {
        windows.oMsgWin->endDialog();
    }
}

// Packets still waiting in the receive ring when the program ends never reach the main program
// (the end stops the forwarding, or they came after the last timer run): each gets its line.
void Haupt::logPacketsLeft() const {
    ReceiveRing& ring = receiving().aBuffer;
    while (!ring.empty()) {
        shared::logFile("Scan-FEHLER:[" + ring.take() + "] nicht weitergegeben - Programmende");
    }
}

void Haupt::deleteTemporaryFiles() const {
    const std::string& directory = converter().cTmpDir;
    for (const char* pattern : {"TEMP*.DB*", "TEMP*.NTX"}) {
        for (const platform::DirectoryEntry& entry : platform::listDirectory(directory + pattern)) {
            platform::eraseFile(directory + entry.name);
        }
    }
}

// The shell has no tool bar; the toolkit reports it as an empty one, so a move stores the
// position as a resize does, and the window comes back where the user left it.
void Haupt::move(const gui::MoveEvent& event) {
    ShellWindow::move(event);
    storePosition(event.origin);
}

void Haupt::resize(const gui::ResizeEvent& event) {
    ShellWindow::resize(event);
    if (isIconic() || isZoomed()) {
        if (isZoomed()) {
            shared::mySetRTRegInt(subkey(), "Zoomed", 1);
        }
        return;
    }
    if (!lInitDone_ || !winOk) {
        return;
    }
    shared::mySetRTRegInt(subkey(), "Zoomed", 0);
    const gui::Dimension area = canvasArea();
    storeIfChanged("Hoehe", area.height);
    storeIfChanged("Breite", area.width);
    storePosition(origin());
}

void Haupt::storePosition(gui::Point position) {
    if (!lInitDone_) {
        return;
    }
    if (storedInt("X-POS") != position.x) {
        shared::mySetRTRegInt(subkey(), "X-POS", std::max(position.x, 5));
    }
    if (storedInt("Y-POS") != position.y) {
        shared::mySetRTRegInt(subkey(), "Y-POS", std::max(position.y, 5));
    }
}

Haupt& Haupt::addChildWindow(gui::Window* window) {
    aChildWindows.push_back(window);
    return *this;
}

Haupt& Haupt::deleteChildWindow(gui::Window* window) {
    const auto found = std::find(aChildWindows.begin(), aChildWindows.end(), window);
    if (found != aChildWindows.end()) {
        aChildWindows.erase(found);
    }
    return *this;
}

bool Haupt::closeAllChildren() {
    const std::vector<gui::Window*> children = aChildWindows;
    for (gui::Window* child : children) {
        child->endWindow();
    }
    return aChildWindows.empty();
}

void switchLog() {
    const std::string path = shared::logState().cLogDir + "FMSLOG.TXT";
    const std::string oldCopy = shared::logState().cLogDir + "FMSLOG.ALT";
    platform::File file = platform::openWithRetry(path);
    if (!file.isOpen()) {
        return;
    }
    if (file.seekEnd() <= 2'000'000) {
        file.close();
        return;
    }
    // Whole or not at all, as every log line: a line that meets a full disk is left out, so the
    // switched log never ends in a broken line, and the switch goes on without it.
    const platform::LocalTime now = platform::clock().now();
    platform::appendWhole(file, now.date.text() + " | " + platform::timeText(now) +
                                    " | >99< | LOGSWITCH\r\n");
    platform::eraseFile(oldCopy);
    file.close();
    if (!platform::renameFile(path, oldCopy)) {
        platform::renameFile(path, oldCopy);
    }
}

} // namespace varo::serial

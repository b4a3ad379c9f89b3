#include "serial/app.hpp"

#include "platform/gui/dispatch.hpp"
#include "platform/process.hpp"
#include "platform/termination.hpp"
#include "serial/comm_window.hpp"
#include "serial/converter_values.hpp"
#include "serial/haupt.hpp"
#include "serial/startup_checks.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "shared/message.hpp"
#include "shared/program_windows.hpp"
#include "shared/wait_routine.hpp"

namespace varo::serial {

namespace {

namespace gui = platform::gui;

// The command line and the single-instance test. The caption is claimed at once, so that a
// converter started at the same moment finds it, although the window comes later; nothing when
// start-up ends here.
std::optional<platform::InstanceClaim> claimInstance(ConverterValues& values) {
    values.lAutostart = commandAsksForAutostart(platform::rawCommandLine());
    if (values.lAutostart) {
        shared::warte(0.5);
    }
    return platform::InstanceClaim::claim(instanceCaption());
}

// Steps after the single-instance test up to the shell window; false when start-up ends here.
bool prepare(ConverterValues& values) {
    loadSerialSettings(values);
    // The runtime conventions need no step: the date form (day.month.four-digit year) and the
    // German texts are the programs' own.
    loadSwitches(values);
    if (!locateSuiteIni(values)) {
        return false;
    }
    ensureBrowseDefaults();
    if (!checkDataDirectory()) {
        return false;
    }
    checkWorkDirectories(values);
    reportUnreadableSettings();
    return true;
}

// The program is ending: the shell has closed during a wait of start-up (a request of the
// system to end, or "Beenden" answered Yes), or a request to end is on its way to it. Start-up
// then opens nothing more and goes straight to the event loop, which ends with the shell; the
// shell's close has written the logout line, or writes it there.
bool ending(const Haupt& haupt) {
    return !haupt.exists() || endRequested();
}

// What the restart point does after a jump; false when the program ends.
bool restart(ConverterValues& values, Haupt& haupt) {
    ++values.nRestarts;
    if (values.nRestarts > 10) {
        shared::nachricht("Abbruch wegen wiederholter Fehler !", true);
        return false;
    }
    if (values.lAutostart) {
        if (haupt.oDw) {
            haupt.oDw->endButton();
        }
        platform::runCommand("WVAROSERIAL AUTOSTART");
        return false;
    }
    shared::nachricht("Wiederanlauf nach Fehler - Bitte senden Sie die Datei ERROR.TXT an "
                      "DRAVEL-SOFTWARE !",
                      true);
    return true;
}

// Runs an action at the restart point; a runtime error in it is handled and jumps back here.
// True when the action ran through, false after a jump.
template <class Action> bool atRestartPoint(Action&& action) {
    try {
        try {
            action();
            return true;
        } catch (const std::exception&) {
            shared::defError(shared::errorFromException(std::current_exception()));
        }
    } catch (const shared::RestartJump&) {
    }
    return false;
}

} // namespace

void restartLoop(ConverterValues& values, Haupt& haupt, const std::function<void()>& eventLoop) {
    const shared::RestartPointArming armed;
    while (!atRestartPoint(eventLoop)) {
        // A jump: counted, and an error on the way back jumps (and counts) again.
        bool goOn = false;
        while (!atRestartPoint([&] { goOn = restart(values, haupt); })) {
        }
        if (!goOn) {
            return;
        }
    }
}

void errorSysInit() {
    shared::ErrorSystem& system = shared::errorSystem();
    system.programVersion = std::string(programVersion);
    system.debug = &converter().lDebug;
    system.message = [](std::string_view text) { shared::nachricht(text); };
    gui::setHandlerErrorHook(shared::handlerFailed);
}

void appStart() {
    ConverterValues& values = converter();
    const auto instance = claimInstance(values);
    if (!instance) {
        return; // a second instance ends without a word
    }
    if (!prepare(values)) {
        return;
    }
    auto haupt = std::make_shared<Haupt>();
    shared::programWindows().oHaupt = haupt.get();
    // A maximised window was stored as Zoomed 1 and asks for the show state 1, the normal one
    // that a plain show gives too.
    haupt->show(gui::ShowState::normal);
    gui::processPendingEvents();
    const platform::TerminationWatch termination([target = haupt->messageTarget()] {
        endRequested() = true;
        target.send(terminationRequest, 0, 0);
    });

    shared::logFile("L O G I N   (Start Varo-Serial) " + std::string(programVersion));
    shared::warte(1.0);
    if (values.lAutostart && !ending(*haupt)) {
        haupt->menuCommand(nullptr, std::nullopt);
        shared::warte(0.5);
        if (!ending(*haupt)) {
            haupt->hideToTray();
        }
    }
    restartLoop(values, *haupt, [] { gui::exec(); });
    shared::programWindows().oHaupt = nullptr;
}

} // namespace varo::serial

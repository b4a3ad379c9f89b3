#include "starter/app.hpp"

#include "platform/gui/boxes.hpp"
#include "platform/gui/dispatch.hpp"
#include "platform/termination.hpp"
#include "platform/text.hpp"
#include "shared/db_errors.hpp"
#include "shared/error_handler.hpp"
#include "shared/log_writers.hpp"
#include "starter/haupt.hpp"
#include "starter/messages.hpp"
#include "starter/opening_dialog.hpp"
#include "starter/start_up_checks.hpp"
#include "starter/starter_values.hpp"
#include "starter/update.hpp"

#include <memory>
#include <optional>
#include <string>

namespace varo::starter {

namespace {

// The cause behind a failed file operation, by its Windows code.
std::string causeText(int osCode) {
    switch (osCode) {
    case 0:
        return {};
    case 2:
        return "Datei nicht gefunden";
    case 3:
        return "Pfad nicht gefunden";
    case 5:
        return "Zugriff verweigert";
    case 32:
        return "Datei wird von einem anderen Programm benutzt";
    case 33:
        return "Datei ist von einem anderen Programm gesperrt";
    default:
        return "Fehler " + std::to_string(osCode);
    }
}

// The starter's ERRORMESSAGE: its version, then the lines of the error object; and the cause
// of a failed file operation. Nothing for an error that is no error object.
std::optional<std::string> errorObjectLines(std::exception_ptr error) {
    shared::ErrorInfo info;
    try {
        std::rethrow_exception(error);
    } catch (const shared::RuntimeError& runtimeError) {
        info = runtimeError.info();
    } catch (const platform::DbError& tableFailure) {
        info = shared::errorFromDbError(tableFailure);
        // The engine does not say which routine of ours opened the table; no line is better
        // than one naming this report.
        info.funcSym.reset();
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::string lines =
        "Varo-Version : " + std::string(programVersion) + "\r\n" + shared::errorMessage(info);
    if (const std::string cause = causeText(info.osCode); !cause.empty()) {
        lines += "Ursache: " + cause + "\r\n";
    }
    return lines;
}

// A text of several lines as one log line.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.replace(at, 2, "; ");
    }
    return text;
}

// The end of a start that is refused: MYQUIT, unless the main program has been started, which
// the drive stays connected for. A request to end that comes meanwhile ends only a box of it.
void quitUnlessStarted() {
    if (starter().mainProgramStarted) {
        return;
    }
    try {
        myQuit();
    } catch (const gui::LoopEnded&) {
    }
}

} // namespace

void appStart() {
    // The runtime conventions need no step: the German date form with four-digit years and the
    // German texts are the programs' own.
    if (!runStartUpChecks()) {
        return;
    }
    StarterValues& values = starter();
    auto haupt = std::make_shared<Haupt>();
    values.oHaupt = haupt.get(); // it has shown itself minimised
    updateCheck();
    haupt->show(gui::ShowState::minimized);
    OpeningDialog(haupt.get()).show();
    gui::processPendingEvents();
    values.oHaupt = nullptr;
    if (haupt->exists()) {
        haupt->endWindow();
    }
}

int runStarter() {
    // A request of the system to end the program (on Linux SIGTERM, SIGINT, SIGHUP) ends the
    // loop's waits, a box that waits for its answer among them, and so the start; an install
    // under way is finished first. It is watched for the whole run, the end after a runtime
    // error and the boxes of MYQUIT included.
    std::optional<platform::TerminationWatch> watch;
    try {
        watch.emplace([loop = gui::LoopTarget::ofThisThread()] { requestEnd(loop); });
    } catch (const std::exception&) {
        return endAfterRuntimeError(std::current_exception());
    }
    try {
        appStart();
    } catch (const gui::LoopEnded&) {
        quitUnlessStarted();
        return 0;
    } catch (const std::exception&) {
        return endAfterRuntimeError(std::current_exception());
    }
    return 0;
}

void requestEnd(const gui::LoopTarget& loop) {
    endRequested() = true;
    loop.end();
}

int endAfterRuntimeError(std::exception_ptr error) {
    std::string text = "Laufzeitfehler: ";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& escaped) {
        text += escaped.what();
    }
    if (const auto details = errorObjectLines(error)) {
        text += "\r\n" + *details;
    }
    shared::logFile1(oneLine(text));
    platform::consoleLine("wvarostart: " + text);
    try {
        gui::TextBox(nullptr, "wvarostart", text, gui::box::ok | gui::box::iconError).show();
    } catch (const std::exception&) {
        // The window system itself failed; the console line has told it.
    } catch (const gui::LoopEnded&) {
        // Asked to end while the box waited: the box has ended.
    }
    quitUnlessStarted();
    return 1;
}

} // namespace varo::starter

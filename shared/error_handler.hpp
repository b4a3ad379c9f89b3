#pragma once
// The application error handler: every runtime error of the converter reaches defError, which
// lets the two network cases pass back as a failure, writes every other error to ERROR.TXT and
// then leaves to the innermost recovery block, the restart point, or the end of the program.
#include "shared/runtime_error.hpp"

#include "platform/gui/window.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varo::shared {

// The program-wide state the handler reads and writes.
struct ErrorSystem {
    std::string programVersion;
    std::string programName = "Varo-Serial"; // the marker of each ERROR.TXT entry
    const bool* debug = nullptr;             // lDebug: adds "Debugging ist an"
    bool beep = false;                       // the runtime's beep switch
    bool errorLog = true;                    // the runtime's error-log switch
    bool networkError = false;               // the runtime's network-error flag
    int exitCode = 0;
    // The message routine for the "Killing:" and "Killed :" lines.
    std::function<void(std::string_view)> message;
};

// The one instance of the program; ERRORSYS_INIT's installation is its configuration.
ErrorSystem& errorSystem();

// The handler. Returns false in the two network cases (the operation gives up and reports
// failure; networkError is set). Otherwise it does not return: it throws RecoveryBreak,
// RestartJump, WorkerThreadEnd or ProgramEnd.
bool defError(ErrorInfo error);

// The error object for an exception that escaped into our dispatch (anything but a control
// transfer), as the handler sees it.
ErrorInfo errorFromException(std::exception_ptr escaped, ErrorOwner* self = nullptr);

// The handler-error hook of the toolkit: an error that left a handler of self goes to defError
// with self as the object whose method failed, which a window is destroyed as (a control ends
// only with its window). Control transfers pass on unchanged.
void handlerFailed(std::exception_ptr escaped, platform::gui::Widget* self);

std::string errorMessage(const ErrorInfo& error);
bool writeErrorLog(std::string_view text);
// The error-information record from which an error object is built, and its clearing.
ErrorInfo& strucErrInfo();
void clearStrucErrInfo();
ErrorInfo errorNew();
void qoutError(const ErrorInfo& error);

// Recovery blocks. Runs body; an error raised inside it is handled and then breaks here: the
// result is the error object. No value when the body ran through.
std::optional<ErrorInfo> recoveryBlock(const std::function<void()>& body);

// The restart point: armed on the thread that runs the program's main event loop.
class RestartPointArming {
  public:
    RestartPointArming();
    ~RestartPointArming();
    RestartPointArming(const RestartPointArming&) = delete;
    RestartPointArming& operator=(const RestartPointArming&) = delete;
};
bool restartPointArmed();

} // namespace varo::shared

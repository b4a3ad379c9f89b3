#include "shared/error_handler.hpp"

#include "platform/clock.hpp"
#include "platform/diagnostics.hpp"
#include "platform/files.hpp"
#include "shared/db_errors.hpp"

#include <atomic>
#include <cfenv>
#include <thread>

namespace varo::shared {

namespace {

const std::string crlf = "\r\n";

thread_local int recoveryDepth = 0;
std::atomic<std::thread::id> restartThread{};

std::string dashes(std::size_t count) {
    return std::string(count, '-');
}

bool isNetworkCase(const ErrorInfo& error) {
    return error.canDefault && ((error.genCode == gencode::open && error.osCode == 32) ||
                                error.genCode == gencode::appendLock);
}

std::string callStackText(const ErrorInfo& error) {
    if (error.callStack.empty() || error.callStack.front().line == 0) {
        return {};
    }
    std::string text = "CallStack: " + crlf;
    for (std::size_t depth = 0; depth < error.callStack.size() && depth < 5; ++depth) {
        const CallFrame& frame = error.callStack[depth];
        if (frame.line == 0) {
            break;
        }
        text += frame.routine + " (Line: " + std::to_string(frame.line) + ")" + crlf;
    }
    return text;
}

std::string composeErrorText(const ErrorInfo& error) {
    const ErrorSystem& system = errorSystem();
    std::string text = errorMessage(error);
    text += dashes(41) + crlf;
    text += "Varo-FMS-Version : " + system.programVersion + crlf;
    if (system.debug && *system.debug) {
        text += "Debugging ist an" + crlf;
    }
    text += dashes(41) + crlf;
    return text + callStackText(error);
}

void killOwner(ErrorOwner& owner) {
    const ErrorSystem& system = errorSystem();
    const std::string name = owner.describe();
    if (system.message) {
        system.message("Killing:" + name);
    }
    owner.destroy();
    if (system.message) {
        system.message("Killed :" + name);
    }
}

// A window as the object whose method failed: its text form is its class, its DESTROY ends it.
class FailedWindow final : public ErrorOwner {
  public:
    explicit FailedWindow(platform::gui::Window& window) : window_(window) {}
    std::string describe() const override { return window_.className(); }
    void destroy() override { window_.destroy(); }

  private:
    platform::gui::Window& window_;
};

} // namespace

ErrorSystem& errorSystem() {
    static ErrorSystem system;
    return system;
}

bool defError(ErrorInfo error) {
    ErrorSystem& system = errorSystem();
    if (isNetworkCase(error)) {
        system.networkError = true;
        return false;
    }
    if (error.substituteType == typecode::pointer) {
        error.severity = 3;
    }
    const std::string text = composeErrorText(error);
    if (system.beep) {
        for (const unsigned frequency : {440u, 494u, 523u}) {
            platform::tone(frequency, 1000 / 18);
        }
    }
    if (error.canRetry && error.genCode == 14) {
        error.canRetry = false;
    }
    if (system.errorLog) {
        writeErrorLog(text);
    }
    if (error.methodSelf) {
        killOwner(*error.methodSelf);
        error.methodSelf = nullptr; // destroyed: nobody may reach it through the error any more
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    if (recoveryDepth > 0) {
        throw RecoveryBreak{std::move(error)};
    }
    system.exitCode = error.genCode;
    const std::thread::id armedOn = restartThread.load();
    if (armedOn == std::this_thread::get_id()) {
        throw RestartJump{};
    }
    if (armedOn != std::thread::id{}) {
        // The restart point belongs to the GUI thread; this thread ends and reports instead.
        throw WorkerThreadEnd{std::move(error)};
    }
    throw ProgramEnd{system.exitCode};
}

ErrorInfo errorFromException(std::exception_ptr escaped, ErrorOwner* self) {
    std::string value = "unknown exception";
    try {
        std::rethrow_exception(escaped);
    } catch (const RuntimeError& runtimeError) {
        ErrorInfo error = runtimeError.info();
        error.methodSelf = error.methodSelf ? error.methodSelf : self;
        return error;
    } catch (const platform::DbError& tableFailure) {
        ErrorInfo error = errorFromDbError(tableFailure);
        error.methodSelf = self;
        return error;
    } catch (const std::exception& other) {
        value = other.what();
    } catch (...) {
    }
    // Not an error object: reported as a wrong-class error that names the handler.
    clearStrucErrInfo();
    ErrorInfo& record = strucErrInfo();
    record.genCode = gencode::wrongClass;
    record.severity = 2;
    record.funcSym = "DEFERROR";
    record.arg = value;
    record.argNum = 1;
    record.canDefault = true;
    ErrorInfo error = record;
    error.methodSelf = self;
    return error;
}

void handlerFailed(std::exception_ptr escaped, platform::gui::Widget* self) {
    try {
        std::rethrow_exception(escaped);
    } catch (const std::exception&) {
        auto* window = dynamic_cast<platform::gui::Window*>(self);
        std::optional<FailedWindow> failed;
        if (window != nullptr && window->exists()) {
            failed.emplace(*window);
        }
        defError(errorFromException(escaped, failed ? &*failed : nullptr));
    }
}

std::string errorMessage(const ErrorInfo& error) {
    std::string text = error.severity == 1 ? "WARNING : " : "Error Code: ";
    text += ' ';
    if (error.genCode == 0) {
        text += error.description;
    } else {
        text += genCodeText(error.genCode);
        if (!error.description.empty()) {
            text += crlf + error.description;
        }
    }
    text += crlf;
    if (!error.subsystem.empty()) {
        text += "Subsystem: " + error.subsystem + crlf;
    }
    if (error.subCode != 0) {
        text += "Error Subcode: " + std::to_string(error.subCode);
        if (!error.subCodeText.empty()) {
            text += " (" + error.subCodeText + ")";
        }
        text += crlf;
    }
    if (!error.operation.empty()) {
        text += "Operation: " + error.operation + crlf;
    }
    if (error.funcSym) {
        text += "Function: " + *error.funcSym + crlf;
    }
    if (!error.fileName.empty()) {
        text += "Filename: " + error.fileName.substr(0, 40) + crlf;
    }
    if (!error.arg.empty()) {
        text += "Argument: " + error.arg + crlf;
        if (error.argType != 0) {
            text += "Type: " + typeName(error.argType) + crlf;
        }
    }
    if (error.argNum != 0) {
        text += "Argument Number: " + std::to_string(error.argNum) + crlf;
    }
    if (error.argTypeReq != 0 && error.argTypeReq != error.argType) {
        text += "Requested type: " + typeName(error.argTypeReq) + crlf;
    }
    if (!error.description.empty()) {
        text += "Description: " + error.description + crlf;
    }
    return text;
}

bool writeErrorLog(std::string_view text) {
    const platform::LocalTime now = platform::clock().now();
    std::string entry = now.date.text() + " | " + platform::timeText(now) + " | > " +
                        errorSystem().programName + " <" + crlf;
    entry += text;
    entry += crlf + dashes(55) + crlf;
    platform::appendWithRetry("ERROR.TXT", entry);
    return true;
}

ErrorInfo& strucErrInfo() {
    static ErrorInfo record;
    return record;
}

void clearStrucErrInfo() {
    strucErrInfo() = ErrorInfo{};
}

ErrorInfo errorNew() {
    return ErrorInfo{};
}

void qoutError(const ErrorInfo& error) {
    const auto field = [](std::string_view label, const std::string& value) {
        std::string line(label);
        line.resize(16, ' ');
        platform::debugOutput(line + ":" + value);
    };
    const auto flag = [](bool value) { return std::string(value ? ".T." : ".F."); };
    const auto number = [](auto value) { return std::to_string(value); };
    platform::debugOutput("Error Object created:");
    platform::debugOutput(dashes(20));
    field("SubSystem", error.subsystem);
    field("SubCode", number(error.subCode));
    field("GenCode", genCodeText(error.genCode));
    field("OsCode", number(error.osCode));
    field("Severity", number(error.severity));
    field("CanDefault", flag(error.canDefault));
    field("CanRetry", flag(error.canRetry));
    field("CanSubstitute", flag(error.canSubstitute));
    field("Operation", error.operation);
    field("Description", error.description);
    field("FileName", error.fileName);
    field("Tries", number(error.tries));
    field("FuncSym", error.funcSym.value_or(""));
    field("FileHandle", number(error.fileHandle));
    field("ArgNum", number(error.argNum));
    field("FuncPtr", number(error.funcPtr));
    field("SubCodeText", error.subCodeText);
    field("Arg", error.arg);
    field("ArgType", typeName(error.argType));
    field("ArgTypeReq", typeName(error.argTypeReq));
    field("MaxSize", number(error.maxSize));
    field("SubstituteType", typeName(error.substituteType));
    field("CallFuncSym", error.callFuncSym.value_or(""));
    platform::debugOutput(dashes(20));
}

std::optional<ErrorInfo> recoveryBlock(const std::function<void()>& body) {
    ++recoveryDepth;
    struct Leave {
        ~Leave() { --recoveryDepth; }
    } leave;
    try {
        body();
        return std::nullopt;
    } catch (RecoveryBreak& recovered) {
        return std::move(recovered.error);
    } catch (const std::exception&) {
        ErrorInfo error = errorFromException(std::current_exception());
        try {
            defError(error);
        } catch (RecoveryBreak& recovered) {
            return std::move(recovered.error);
        }
        return error; // a network case: the operation failed without further handling
    }
}

RestartPointArming::RestartPointArming() {
    restartThread.store(std::this_thread::get_id());
}
RestartPointArming::~RestartPointArming() {
    restartThread.store(std::thread::id{});
}
bool restartPointArmed() {
    return restartThread.load() != std::thread::id{};
}

} // namespace varo::shared

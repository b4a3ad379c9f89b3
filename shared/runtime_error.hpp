#pragma once
// Runtime errors of the programs: the error object that the error handler reads, and the
// exceptions that carry control to a recovery block, the restart point or the end of the program.
#include "shared/call_levels.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace varo::shared {

// Generic error codes that the programs raise or test.
namespace gencode {
inline constexpr int none = 0;
inline constexpr int argument = 1;
inline constexpr int bound = 2;
inline constexpr int conversionOverflow = 6;
inline constexpr int noMemory = 11;
inline constexpr int create = 20;
inline constexpr int open = 21;
inline constexpr int close = 22;
inline constexpr int read = 23;
inline constexpr int write = 24;
inline constexpr int wrongClass = 28;
inline constexpr int corruption = 32;
inline constexpr int noTable = 35;
inline constexpr int appendLock = 40;
} // namespace gencode

// Type codes of the runtime, for ARGTYPE, ARGTYPEREQ and SUBSTITUTETYPE.
namespace typecode {
inline constexpr int none = 0;
inline constexpr int longint = 1;
inline constexpr int date = 2;
inline constexpr int floating = 3;
inline constexpr int array = 5;
inline constexpr int object = 6;
inline constexpr int string = 7;
inline constexpr int logic = 8;
inline constexpr int symbol = 10;
inline constexpr int pointer = 18;
} // namespace typecode

// The object whose method raised an error; the handler destroys it before it leaves.
class ErrorOwner {
  public:
    virtual ~ErrorOwner() = default;
    virtual std::string describe() const = 0; // its text form in "Killing:" messages
    virtual void destroy() = 0;
};

struct CallFrame {
    std::string routine;
    std::uint32_t line = 0;
};

// The runtime's error object. A default-constructed one is the cleared error-information
// record: every field zero or empty.
struct ErrorInfo {
    int genCode = 0;
    int subCode = 0;
    std::string subCodeText;
    int osCode = 0;
    int severity = 0; // 1 warning, 2 error, 3 the gravest level
    bool canDefault = false;
    bool canRetry = false;
    bool canSubstitute = false;
    int substituteType = 0;
    std::string subsystem;
    std::string operation;
    std::optional<std::string> funcSym;
    std::string fileName;
    std::string arg;
    int argType = 0;
    int argTypeReq = 0;
    int argNum = 0;
    std::string description;
    ErrorOwner* methodSelf = nullptr;
    int tries = 0;
    std::intptr_t fileHandle = 0;
    std::intptr_t funcPtr = 0;
    int maxSize = 0;
    std::optional<std::string> callFuncSym;
    // The activation stack at the error, nearest caller first; a line of 0 means unknown.
    std::vector<CallFrame> callStack;
};

// A runtime error on its way to the error handler. Code that detects an error throws this (or
// calls defError, which runs the handler at once); the handler turns it into one of the
// control transfers below.
class RuntimeError : public std::exception {
  public:
    explicit RuntimeError(ErrorInfo info) : info_(std::move(info)) {}
    const ErrorInfo& info() const { return info_; }
    const char* what() const noexcept override { return info_.description.c_str(); }

  private:
    ErrorInfo info_;
};

// Control transfers of the error handler. They do not derive from std::exception, so no
// ordinary catch takes them by mistake.
struct RecoveryBreak { // to the innermost recovery block
    ErrorInfo error;
};
struct RestartJump {}; // to the restart point of the program's start-up
struct ProgramEnd {    // the program ends with this exit code
    int exitCode;
};
struct WorkerThreadEnd { // a thread other than the restart point's ends and reports
    ErrorInfo error;
};

// An error object (severity 2, error) built from what is known at the place of the error: the
// routine and its line become the nearest entry of the activation stack.
ErrorInfo makeError(int genCode, std::string description, SourcePlace where = {});

// The runtime's upper-case text for a generic code and its name for a type code.
std::string genCodeText(int genCode);
std::string typeName(int typeCode);

} // namespace varo::shared

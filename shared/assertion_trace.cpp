#include "shared/assertion_trace.hpp"

#include "platform/text.hpp"

#include <string>

namespace varo::shared {

namespace {

void writeLevel(const char* title, const CallLevel& level) {
    platform::consoleLine(std::string(title) + level.file + " / " + level.routine + " / " +
                          std::to_string(level.line));
}

constexpr const char* failedIn = "Fehler in : ";
constexpr const char* caller = "   Caller : ";

} // namespace

void test(bool condition, const CallLevels& levels) {
    if (condition) {
        return;
    }
    writeLevel(failedIn, levels.level(1));
    for (std::size_t level = 2; level <= 4; ++level) {
        writeLevel(caller, levels.level(level));
    }
}

void starterTest(bool condition, const CallLevels& levels) {
    if (condition) {
        return;
    }
    writeLevel(failedIn, CallLevels::of(SourcePlace{}));
    writeLevel(failedIn, levels.level(1));
    writeLevel(caller, levels.level(2));
}

} // namespace varo::shared

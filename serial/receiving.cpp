#include "serial/receiving.hpp"

#include "serial/converter_values.hpp"
#include "shared/log_writers.hpp"
#include "shared/message.hpp"

namespace varo::serial {

void ProgramReport::message(std::string_view text) {
    shared::nachricht(text);
}

void ProgramReport::log(std::string_view text) {
    shared::logFile(text);
}

Receiving::Receiving() : receiver(aBuffer, report, converter().nTimeout, converter().lDebug) {}

Receiving& receiving() {
    static Receiving values;
    return values;
}

} // namespace varo::serial

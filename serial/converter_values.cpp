#include "serial/converter_values.hpp"

namespace varo::serial {

std::string instanceCaption() {
    return " Varo-Serial-Converter - " + std::string(programVersion);
}

ConverterValues& converter() {
    static ConverterValues values;
    return values;
}

std::atomic<bool>& endRequested() {
    static std::atomic<bool> requested{false};
    return requested;
}

int parityCode(std::string_view name) {
    for (const ParityChoice& choice : ConverterValues::aParity) {
        if (choice.name == name) {
            return choice.code;
        }
    }
    return 0;
}

} // namespace varo::serial

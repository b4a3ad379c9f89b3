#include "platform/diagnostics.hpp"

#include <string>
#include <windows.h>

namespace varo::platform {

void tone(unsigned frequencyHz, unsigned milliseconds) { Beep(frequencyHz, milliseconds); }

void debugOutput(std::string_view line) {
    const std::string text(line);
    OutputDebugStringA(text.c_str());
}

} // namespace varo::platform

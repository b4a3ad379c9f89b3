#pragma once
// Signals for the user and the developer: a tone, and the debugger's output channel.
#include <string_view>

namespace varo::platform {

// Sounds a tone and returns when it has ended. Linux has no tone generator we may rely on: the
// terminal bell stands in for it when standard error is a terminal.
void tone(unsigned frequencyHz, unsigned milliseconds);

// One line to the debugger output (OutputDebugString on Windows, standard error on Linux).
void debugOutput(std::string_view line);

} // namespace varo::platform

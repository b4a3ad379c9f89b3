#include "platform/text.hpp"

#include <cstdio>
#include <windows.h>

namespace varo::platform {

// A windowed program has no console: its standard output is there only when whoever started it
// handed one over (a redirected run, a test). Without it the line is dropped, never written
// into the void.
void consoleLine(std::string_view ansi) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return;
    }
    std::fwrite(ansi.data(), 1, ansi.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace varo::platform

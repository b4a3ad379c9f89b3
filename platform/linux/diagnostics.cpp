#include "platform/diagnostics.hpp"

#include <cstdio>
#include <unistd.h>

namespace varo::platform {

void tone(unsigned, unsigned milliseconds) {
    if (isatty(STDERR_FILENO)) {
        std::fputc('\a', stderr);
        std::fflush(stderr);
    }
    usleep(milliseconds * 1000u);
}

void debugOutput(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

} // namespace varo::platform

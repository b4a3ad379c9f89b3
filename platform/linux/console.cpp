#include "platform/text.hpp"

#include <cstdio>

namespace varo::platform {

void consoleLine(std::string_view ansi) {
    const std::string line = ansiToUtf8(ansi) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

} // namespace varo::platform

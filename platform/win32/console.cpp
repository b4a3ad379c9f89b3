#include "platform/text.hpp"

#include <cstdio>

namespace varo::platform {

// A windowed program has no console; when one is attached (a test, a redirected run) the line
// goes there unchanged, as the runtime's console output would write it.
void consoleLine(std::string_view ansi) {
    std::fwrite(ansi.data(), 1, ansi.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace varo::platform

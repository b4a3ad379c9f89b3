#include "platform/text.hpp"

#include <cstdio>
#include <windows.h>

namespace varo::platform {

// A windowed program has no console: its standard output is there only when whoever started it
// handed one over (a redirected run, a test). Without it the line is dropped, never written
// into the void.
bool consoleLine(std::string_view ansi) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool written = std::fwrite(ansi.data(), 1, ansi.size(), stdout) == ansi.size() &&
                         std::fputc('\n', stdout) != EOF;
    return std::fflush(stdout) == 0 && written;
}

bool consoleIsTerminal() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return input != nullptr && input != INVALID_HANDLE_VALUE &&
           GetFileType(input) == FILE_TYPE_CHAR;
}

std::optional<std::string> consoleAsk(std::string_view question) {
    if (std::fwrite(question.data(), 1, question.size(), stdout) != question.size() ||
        std::fflush(stdout) != 0) {
        return std::nullopt;
    }
    std::string line;
    for (int c = std::fgetc(stdin); c != '\n'; c = std::fgetc(stdin)) {
        if (c == EOF) {
            if (line.empty()) {
                return std::nullopt;
            }
            break;
        }
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace varo::platform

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

bool consoleIsTerminal() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    return input != nullptr && input != INVALID_HANDLE_VALUE &&
           GetFileType(input) == FILE_TYPE_CHAR;
}

std::optional<std::string> consoleAsk(std::string_view question) {
    std::fwrite(question.data(), 1, question.size(), stdout);
    std::fflush(stdout);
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

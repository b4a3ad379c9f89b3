#include "platform/text.hpp"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace varo::platform {

void consoleLine(std::string_view ansi) {
    const std::string line = ansiToUtf8(ansi) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

bool consoleIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> consoleAsk(std::string_view question) {
    const std::string text = ansiToUtf8(question);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) {
        return std::nullopt;
    }
    return utf8ToAnsi(line);
}

} // namespace varo::platform

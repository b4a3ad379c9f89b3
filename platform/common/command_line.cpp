#include "platform/common/command_line.hpp"
#include "platform/process.hpp"

namespace varo::platform {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program name ends at the first blank, or, when it starts with a quote, at the next quote;
// backslashes mean nothing in it.
std::string_view::size_type takeProgramName(std::string_view line, std::string& name) {
    std::string_view::size_type i = 0;
    if (!line.empty() && line[0] == '"') {
        const auto close = line.find('"', 1);
        const auto end = close == std::string_view::npos ? line.size() : close;
        name.assign(line.substr(1, end - 1));
        return close == std::string_view::npos ? line.size() : close + 1;
    }
    while (i < line.size() && !isBlank(line[i])) {
        ++i;
    }
    name.assign(line.substr(0, i));
    return i;
}

} // namespace

// The arguments after the program name follow these rules:
// - blanks (space, tab) outside quotes separate arguments;
// - 2n backslashes before a quote give n backslashes, and the quote opens or closes a quoted
//   part; 2n+1 backslashes before a quote give n backslashes and a literal quote;
// - backslashes before anything else are literal;
// - inside a quoted part, each third quote of a run (the opening one counted) is a literal
//   quote, and a run ends the quoted part unless its length is a multiple of three.
std::vector<std::string> splitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    if (line.empty()) {
        return arguments;
    }
    std::string current;
    auto i = takeProgramName(line, current);
    arguments.push_back(current);
    while (i < line.size() && isBlank(line[i])) {
        ++i;
    }
    if (i == line.size()) {
        return arguments;
    }
    current.clear();
    int quotes = 0; // 1 inside a quoted part; counts the quotes of a run while reading one
    std::size_t backslashes = 0;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (isBlank(c) && quotes == 0) {
            current.append(backslashes, '\\');
            backslashes = 0;
            arguments.push_back(current);
            current.clear();
            while (i + 1 < line.size() && isBlank(line[i + 1])) {
                ++i;
            }
            if (i + 1 == line.size()) {
                return arguments;
            }
            continue;
        }
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c != '"') {
            current.append(backslashes, '\\');
            backslashes = 0;
            current += c;
            continue;
        }
        current.append(backslashes / 2, '\\');
        const bool escaped = backslashes % 2 == 1;
        backslashes = 0;
        if (escaped) {
            current += '"';
            continue;
        }
        ++quotes;
        while (i + 1 < line.size() && line[i + 1] == '"') {
            ++i;
            if (++quotes == 3) {
                current += '"';
                quotes = 0;
            }
        }
        if (quotes == 2) {
            quotes = 0;
        }
    }
    current.append(backslashes, '\\');
    arguments.push_back(current);
    return arguments;
}

std::string joinCommandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t n = 0; n < arguments.size(); ++n) {
        const std::string& argument = arguments[n];
        if (n > 0) {
            line += ' ';
        }
        const bool needsQuotes =
            argument.empty() ||
            argument.find_first_of(n == 0 ? " \t" : " \t\"") != std::string::npos;
        if (n == 0 || !needsQuotes) {
            line += needsQuotes ? '"' + argument + '"' : argument;
            continue;
        }
        line += '"';
        std::size_t backslashes = 0;
        for (char c : argument) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Backslashes before a quote are doubled, and the quote gets one of its own.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        // Before the closing quote every backslash is doubled.
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

} // namespace varo::platform

#include "platform/linux/console.hpp"

#include "platform/text.hpp"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace varo::platform {

namespace {

int wakeFd() {
    static const int fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    return fd;
}

// What was read from standard input after the end of the last answer.
std::string& unanswered() {
    static std::string rest;
    return rest;
}

// Writes all of the bytes to standard output; false when the output refuses them (EPIPE: its
// reader has gone, which the programs take as an error instead of SIGPIPE; ENOSPC).
bool writeToOutput(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

bool consoleLine(std::string_view ansi) {
    return writeToOutput(ansiToUtf8(ansi) + "\n");
}

bool consoleIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<std::string> consoleAsk(std::string_view question) {
    return linux_host::consoleAskWaking(question, {});
}

namespace linux_host {

std::optional<std::string> consoleAskWaking(std::string_view question,
                                            const std::function<void()>& onWake) {
    if (!writeToOutput(ansiToUtf8(question))) {
        return std::nullopt;
    }
    std::string& input = unanswered();
    for (;;) {
        if (const auto end = input.find('\n'); end != std::string::npos) {
            const std::string line = input.substr(0, end);
            input.erase(0, end + 1);
            return utf8ToAnsi(line);
        }
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
        if (::poll(fds, wakeFd() >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto taken = ::read(wakeFd(), &count, sizeof count);
            if (onWake) {
                onWake();
            }
            continue;
        }
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        input.append(buffer, static_cast<std::size_t>(got));
    }
    // The input has ended: a last line without its line end is still an answer.
    if (input.empty()) {
        return std::nullopt;
    }
    return utf8ToAnsi(std::exchange(input, {}));
}

void wakeConsoleAsk() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd(), &one, sizeof one);
}

} // namespace linux_host

} // namespace varo::platform

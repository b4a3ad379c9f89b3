#include "tests/dde/standin_process.hpp"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace varo::test {

void StandInProcess::start(const StandInSettings& settings) {
    const char* root = std::getenv("VARO_WINROOT");
    std::vector<std::string> arguments{VARO_DDE_STANDIN, "--service", settings.service, "--record",
                                       recordFile_.string()};
    if (root != nullptr) {
        arguments.insert(arguments.end(), {"--root", root});
    }
    if (settings.refuse) {
        arguments.emplace_back("--nack");
    }
    if (settings.hangUp) {
        arguments.emplace_back("--hang-up");
    }
    if (settings.delay.count() > 0) {
        arguments.insert(arguments.end(), {"--delay", std::to_string(settings.delay.count())});
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // What the server prints would mix with the output of the test.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        throw std::runtime_error("cannot start the DDE stand-in " VARO_DDE_STANDIN);
    }
    process_ = pid;
}

bool StandInProcess::running() const {
    return process_ != 0 && ::waitpid(static_cast<pid_t>(process_), nullptr, WNOHANG) == 0;
}

void StandInProcess::end(bool gently) {
    if (process_ == 0) {
        return;
    }
    const auto pid = static_cast<pid_t>(process_);
    process_ = 0;
    ::kill(pid, gently ? SIGTERM : SIGKILL);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace varo::test

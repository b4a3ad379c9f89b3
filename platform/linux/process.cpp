#include "platform/process.hpp"

#include "platform/common/command_line.hpp"
#include "platform/linux/windows_root.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace varo::platform {

namespace fs = std::filesystem;

namespace {

std::mutex argumentsMutex;
std::optional<std::vector<std::string>> handedArguments;

// The signals of a failing write that the programs ignore for themselves, so that the write fails
// instead of ending the program: SIGPIPE (a console whose reader has gone) and SIGXFSZ (a file
// size limit, `ulimit -f` or a service's LimitFSIZE=, met as a full disk is).
constexpr int writeFailureSignals[] = {SIGPIPE, SIGXFSZ};
// Those of them that whoever started us ignored already (set once by setUpProcess, before any
// thread): they stay ignored for the programs we start, as a start under nohup means for SIGHUP.
bool ignoredByOurStarter[std::size(writeFailureSignals)] = {};

// argv as the kernel keeps it, for a program whose main() did not hand it over.
std::vector<std::string> argumentsOfThisProcess() {
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> arguments;
    for (std::size_t begin = 0; begin < all.size();) {
        const auto end = all.find('\0', begin);
        arguments.push_back(utf8ToAnsi(all.substr(begin, end - begin)));
        begin = end == std::string::npos ? all.size() : end + 1;
    }
    return arguments;
}

bool isExecutableFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

// An executable file of this name in the directory, the exact spelling first, else any spelling.
std::optional<fs::path> findInDirectory(const fs::path& directory, const std::string& name) {
    const fs::path exact = directory / ansiToUtf8(name);
    if (isExecutableFile(exact)) {
        return exact;
    }
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        if (equalsIgnoreCase(utf8ToAnsi(it->path().filename().string()), name) &&
            isExecutableFile(it->path())) {
            return it->path();
        }
    }
    return std::nullopt;
}

std::vector<fs::path> searchDirectories() {
    std::vector<fs::path> directories;
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        directories.push_back(program.parent_path());
    }
    directories.push_back(fs::current_path(error));
    const char* path = std::getenv("PATH");
    for (std::string_view rest = path ? path : ""; !rest.empty();) {
        const auto end = rest.find(':');
        if (const auto entry = rest.substr(0, end); !entry.empty()) {
            directories.emplace_back(entry);
        }
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
    return directories;
}

// The spellings of a program name to try: as given, with ".EXE" appended, and, for a name that
// ends in ".EXE", also without it, since a Linux build of a program has no such ending.
std::vector<std::string> programNameCandidates(const std::string& name) {
    std::vector<std::string> candidates{name, name + ".EXE"};
    constexpr std::string_view ending = ".EXE";
    if (name.size() > ending.size() &&
        equalsIgnoreCase(std::string_view(name).substr(name.size() - ending.size()), ending)) {
        candidates.push_back(name.substr(0, name.size() - ending.size()));
    }
    return candidates;
}

// The program file a command names, looked up as Windows does: a name with a directory part is
// taken from there, a plain name from the program's own directory, the current directory and
// PATH; each place is tried with each spelling of programNameCandidates.
std::optional<fs::path> findProgram(const std::string& name) {
    const std::vector<std::string> candidates = programNameCandidates(name);
    if (name.find_first_of("\\/:") != std::string::npos) {
        for (const std::string& candidate : candidates) {
            if (const fs::path host = linux_host::toHost(candidate); isExecutableFile(host)) {
                return host;
            }
        }
        return std::nullopt;
    }
    for (const fs::path& directory : searchDirectories()) {
        for (const std::string& candidate : candidates) {
            if (auto found = findInDirectory(directory, candidate)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// The highest descriptor number this process may use, for closing them one by one.
int descriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return 1 << 20;
    }
    return static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 1 << 20)) - 1;
}

// Closes every descriptor from 3 on except `keep`; one by one up to `limit` where the kernel
// has no close_range.
void closeDescriptorsExcept(int keep, int limit) {
    const auto closeFromTo = [limit](int first, int last) {
        if (first <= last &&
            ::close_range(static_cast<unsigned>(first), static_cast<unsigned>(last), 0) != 0) {
            for (int fd = first; fd <= std::min(last, limit); ++fd) {
                ::close(fd);
            }
        }
    };
    closeFromTo(3, keep - 1);
    closeFromTo(keep + 1, INT_MAX);
}

// In the started program: nothing of this process's state that Windows would not hand on
// either; no open descriptors beyond the standard three, no blocked signal, and the signals that
// this program ignores for itself (SIGPIPE, SIGXFSZ) handled by default again (a handler ends
// with the exec anyway). A signal that whoever started us ignored (SIGHUP under nohup, SIGXFSZ
// under `trap '' XFSZ`) stays ignored, as they meant. Only async-signal-safe calls: the parent
// may have other threads.
void resetInheritedState(int keep, int limit) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (std::size_t i = 0; i < std::size(writeFailureSignals); ++i) {
        if (!ignoredByOurStarter[i]) {
            sigaction(writeFailureSignals[i], &standard, nullptr);
        }
    }
    closeDescriptorsExcept(keep, limit);
}

// Starts the program without waiting for it and without leaving a child behind: an intermediate
// child starts it and ends at once, so the program belongs to init (or the session's subreaper)
// from the start and nobody here has to reap it later. No SIGCHLD handling is needed, so the
// rest of the process (its own children, waitpid, system()) is not disturbed. A pipe that closes
// on exec tells whether the exec succeeded.
bool startDetached(const fs::path& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> hostArguments;
    for (const std::string& argument : arguments) {
        hostArguments.push_back(ansiToUtf8(argument));
    }
    std::vector<char*> argv;
    for (std::string& argument : hostArguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const int limit = descriptorLimit();
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t intermediate = ::fork();
    if (intermediate == 0) {
        ::setsid(); // its own session, as independent of this one as a Windows process
        const pid_t started = ::fork();
        if (started == 0) {
            resetInheritedState(report[1], limit);
            ::execv(program.c_str(), argv.data());
            const int error = errno;
            [[maybe_unused]] const auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(started < 0 ? 1 : 0);
    }
    ::close(report[1]);
    bool forked = false;
    if (intermediate > 0) {
        int status = 0;
        pid_t waited;
        while ((waited = ::waitpid(intermediate, &status, 0)) < 0 && errno == EINTR) {
        }
        // ECHILD: the program lets the system reap its children (SIGCHLD ignored).
        forked = waited == intermediate ? WIFEXITED(status) && WEXITSTATUS(status) == 0
                                        : errno == ECHILD;
    }
    int execError = 0;
    ssize_t got;
    while ((got = ::read(report[0], &execError, sizeof execError)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return forked && got == 0;
}

} // namespace

bool runCommand(std::string_view commandLine) {
    const std::vector<std::string> arguments = splitCommandLine(commandLine);
    if (arguments.empty() || arguments.front().empty()) {
        return false;
    }
    const auto program = findProgram(arguments.front());
    return program && startDetached(*program, arguments);
}

void setCommandLineArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf8ToAnsi(argv[i]));
    }
    std::lock_guard lock(argumentsMutex);
    handedArguments = std::move(arguments);
}

void setUpProcess(int argc, const char* const* argv) {
    setCommandLineArguments(argc, argv);
    for (std::size_t i = 0; i < std::size(writeFailureSignals); ++i) {
        ignoredByOurStarter[i] = std::signal(writeFailureSignals[i], SIG_IGN) == SIG_IGN;
    }
}

std::string rawCommandLine() {
    std::lock_guard lock(argumentsMutex);
    return joinCommandLine(handedArguments ? *handedArguments : argumentsOfThisProcess());
}

} // namespace varo::platform

#include "tests/support/port_pair.hpp"

#include "platform/linux/windows_root.hpp"
#include "tests/support/test_support.hpp"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace varo::test {

namespace fs = std::filesystem;

namespace {
// Each pair takes two numbers of its own ("Com3" and "Com4", then 5 and 6, 7 and 8), so that
// the pairs that one test makes never share a link.
int nextPortNumber() {
    static int next = 3;
    const int number = next;
    next = next >= 7 ? 3 : next + 2;
    return number;
}
} // namespace

struct PortPair::Link {
    ScratchDirectory dir;
    pid_t socat = -1;
    fs::path nearLink;
    fs::path farLink;

    // SIGKILL: socat now and then outlives a SIGTERM that arrives while it starts up, and the
    // kernel closes its pseudo-terminals all the same (the ports hang up).
    void stop() {
        if (socat > 0) {
            ::kill(socat, SIGKILL);
            ::waitpid(socat, nullptr, 0);
            socat = -1;
        }
    }
};

PortPair::PortPair() : link_(std::make_unique<Link>()) {
    const fs::path a = link_->dir.path() / "a";
    const fs::path b = link_->dir.path() / "b";
    const std::string first = "pty,raw,echo=0,link=" + a.string();
    const std::string second = "pty,raw,echo=0,link=" + b.string();
    const char* argv[] = {"socat", first.c_str(), second.c_str(), nullptr};
    if (::posix_spawnp(&link_->socat, "socat", nullptr, nullptr, const_cast<char**>(argv),
                       environ) != 0) {
        link_->socat = -1;
        reason_ = "socat cannot be started";
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(fs::exists(a) && fs::exists(b))) {
        if (std::chrono::steady_clock::now() > deadline) {
            reason_ = "socat made no pseudo-terminals within 10 s";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const int number = nextPortNumber();
    near_ = "Com" + std::to_string(number);
    far_ = "Com" + std::to_string(number + 1);
    const fs::path devices = platform::linux_host::windowsRoot() / "dosdevices";
    link_->nearLink = devices / ("com" + std::to_string(number));
    link_->farLink = devices / ("com" + std::to_string(number + 1));
    std::error_code ignored;
    fs::remove(link_->nearLink, ignored);
    fs::remove(link_->farLink, ignored);
    fs::create_symlink(a, link_->nearLink);
    fs::create_symlink(b, link_->farLink);
}

PortPair::~PortPair() {
    link_->stop();
    std::error_code ignored;
    if (!link_->nearLink.empty()) {
        fs::remove(link_->nearLink, ignored);
        fs::remove(link_->farLink, ignored);
    }
}

bool PortPair::cut() {
    link_->stop();
    return true;
}

std::string missingPortName() {
    const fs::path link = platform::linux_host::windowsRoot() / "dosdevices" / "com9";
    std::error_code ignored;
    fs::remove(link, ignored);
    fs::create_symlink("/nonexistent/varo-test-port", link);
    return "Com9";
}

bool exclusiveOpenEnforced() {
    return true;
}

} // namespace varo::test

#include "platform/termination.hpp"

#include "platform/gui/dispatch.hpp"

#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace varo::platform {

struct TerminationWatch::State {
    int signals = -1;
    int stop = -1;
    sigset_t mask{};
    sigset_t previousMask{};
    std::atomic<bool> finished{false};
    std::thread thread;
};

TerminationWatch::TerminationWatch(std::function<void()> onRequest) : state_(new State) {
    State& state = *state_;
    sigemptyset(&state.mask);
    sigaddset(&state.mask, SIGTERM);
    sigaddset(&state.mask, SIGINT);
    // The terminal hanging up asks the program to end as well, unless it was started to ignore
    // that (nohup).
    struct sigaction hangup {};
    if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) {
        sigaddset(&state.mask, SIGHUP);
    }
    // Threads started later by this one inherit the mask, so the signal reaches only the fd.
    pthread_sigmask(SIG_BLOCK, &state.mask, &state.previousMask);
    state.signals = signalfd(-1, &state.mask, SFD_CLOEXEC);
    state.stop = eventfd(0, EFD_CLOEXEC);
    if (state.signals < 0 || state.stop < 0) {
        throw std::system_error(errno, std::generic_category(), "termination watch");
    }
    state.thread = std::thread([&state, onRequest = std::move(onRequest)] {
        pollfd fds[2] = {{state.signals, POLLIN, 0}, {state.stop, POLLIN, 0}};
        while (poll(fds, 2, -1) >= 0 || errno == EINTR) {
            if (fds[1].revents != 0) {
                break;
            }
            if (fds[0].revents != 0) {
                signalfd_siginfo info{};
                if (read(state.signals, &info, sizeof info) == sizeof info) {
                    onRequest();
                }
            }
        }
        state.finished = true;
    });
}

TerminationWatch::~TerminationWatch() {
    State& state = *state_;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(state.stop, &one, sizeof one);
    // The handler may be sending to a window of this thread right now.
    gui::waitServicingSends([&] { return state.finished.load(); });
    state.thread.join();
    close(state.signals);
    close(state.stop);
    pthread_sigmask(SIG_SETMASK, &state.previousMask, nullptr);
}

} // namespace varo::platform

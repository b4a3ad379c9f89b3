#include "platform/termination.hpp"

#include "platform/gui/dispatch.hpp"

#include <atomic>
#include <mutex>
#include <windows.h>

namespace varo::platform {

namespace {
std::mutex watchMutex;
std::function<void()>* currentHandler = nullptr;
std::atomic<int> running{0};

// Runs on a thread that the system starts for the console event.
BOOL WINAPI consoleEvent(DWORD) {
    std::function<void()> handler;
    {
        std::lock_guard lock(watchMutex);
        if (currentHandler == nullptr) {
            return FALSE;
        }
        handler = *currentHandler;
        ++running;
    }
    handler();
    --running;
    return TRUE;
}
} // namespace

struct TerminationWatch::State {
    std::function<void()> onRequest;
};

TerminationWatch::TerminationWatch(std::function<void()> onRequest) : state_(new State) {
    state_->onRequest = std::move(onRequest);
    std::lock_guard lock(watchMutex);
    currentHandler = &state_->onRequest;
    SetConsoleCtrlHandler(consoleEvent, TRUE);
}

TerminationWatch::~TerminationWatch() {
    SetConsoleCtrlHandler(consoleEvent, FALSE);
    {
        std::lock_guard lock(watchMutex);
        currentHandler = nullptr;
    }
    // A handler that started before may be sending to a window of this thread right now.
    gui::waitServicingSends([] { return running.load() == 0; });
}

} // namespace varo::platform

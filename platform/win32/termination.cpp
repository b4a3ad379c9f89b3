#include "platform/termination.hpp"

#include "platform/gui/dispatch.hpp"

#include <atomic>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <windows.h>

namespace varo::platform {

namespace {
std::mutex watchMutex;
std::function<void()>* currentHandler = nullptr;
std::atomic<int> running{0};

// Calls the watch's handler, if one is installed; false when there is none.
bool runHandler() {
    std::function<void()> handler;
    {
        std::lock_guard lock(watchMutex);
        if (currentHandler == nullptr) {
            return false;
        }
        handler = *currentHandler;
        ++running;
    }
    handler();
    --running;
    return true;
}

// Runs on a thread that the system starts for the console event.
BOOL WINAPI consoleEvent(DWORD) {
    return runHandler() ? TRUE : FALSE;
}

// The system ends the process soon after its top-level windows have answered WM_ENDSESSION, so
// the program must have ended in order before the answer goes back.
LRESULT CALLBACK sessionWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam != FALSE) {
            runHandler();
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

constexpr const char* sessionWindowClass = "VaroSessionEndWatch";

// A hidden top-level window: the end of the session is announced only to top-level windows
// (a message-only window is not told).
HWND createSessionWindow() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = sessionWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = sessionWindowClass;
    if (RegisterClassA(&windowClass) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        return nullptr;
    }
    return CreateWindowExA(0, sessionWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           instance, nullptr);
}
} // namespace

struct TerminationWatch::State {
    std::function<void()> onRequest;
    std::thread sessionThread;
    DWORD sessionThreadId = 0;
    std::atomic<bool> sessionFinished{false};
};

TerminationWatch::TerminationWatch(std::function<void()> onRequest) : state_(new State) {
    State& state = *state_;
    state.onRequest = std::move(onRequest);
    {
        std::lock_guard lock(watchMutex);
        currentHandler = &state.onRequest;
    }
    SetConsoleCtrlHandler(consoleEvent, TRUE);

    // The session window lives on a thread of its own, so the end of the session is answered
    // while the GUI thread is busy, and the handler can send to the GUI thread and wait.
    struct Started {
        bool windowMade = false;
        DWORD error = 0;
        DWORD threadId = 0;
    };
    std::promise<Started> started;
    auto outcome = started.get_future();
    state.sessionThread = std::thread([&state, &started] {
        const HWND window = createSessionWindow();
        started.set_value({window != nullptr, GetLastError(), GetCurrentThreadId()});
        if (window != nullptr) {
            MSG message{};
            while (GetMessageA(&message, nullptr, 0, 0) > 0) {
                DispatchMessageA(&message);
            }
            DestroyWindow(window);
        }
        state.sessionFinished = true;
    });
    const Started result = outcome.get();
    state.sessionThreadId = result.threadId;
    if (!result.windowMade) {
        state.sessionThread.join();
        SetConsoleCtrlHandler(consoleEvent, FALSE);
        {
            std::lock_guard lock(watchMutex);
            currentHandler = nullptr;
        }
        throw std::system_error(static_cast<int>(result.error), std::system_category(),
                                "termination watch: no window for the end of the session");
    }
}

TerminationWatch::~TerminationWatch() {
    State& state = *state_;
    SetConsoleCtrlHandler(consoleEvent, FALSE);
    {
        std::lock_guard lock(watchMutex);
        currentHandler = nullptr;
    }
    // The window exists, so the thread has its message queue and takes the quit message.
    PostThreadMessageA(state.sessionThreadId, WM_QUIT, 0, 0);
    // A handler that started before may be sending to a window of this thread right now.
    gui::waitServicingSends([&] { return running.load() == 0 && state.sessionFinished.load(); });
    state.sessionThread.join();
}

} // namespace varo::platform

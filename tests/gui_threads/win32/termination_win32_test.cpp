#include "platform/gui/shell_window.hpp"
#include "platform/termination.hpp"
#include "tests/support/headless_gui.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <windows.h>

namespace varo::platform {
namespace {

using namespace std::chrono_literals;

constexpr unsigned endRequest = 0x8000;

// The program's side: its shell window ends the program when the watch's handler asks.
class Shell : public gui::ShellWindow {
  public:
    std::intptr_t dispatch(const gui::Message& message) override {
        if (message.number != endRequest) {
            return ShellWindow::dispatch(message);
        }
        handledOn = std::this_thread::get_id();
        ++ended;
        return 1;
    }
    std::thread::id handledOn;
    std::atomic<int> ended{0};
};

// The watch's hidden top-level window in this process, which the system tells of the session end.
HWND sessionWindow() {
    struct Search {
        HWND found = nullptr;
    } search;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            char className[64] = {};
            GetClassNameA(window, className, sizeof className);
            if (process == GetCurrentProcessId() &&
                std::string_view(className) == "VaroSessionEndWatch") {
                reinterpret_cast<Search*>(context)->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class TerminationWin32Test : public ::testing::Test {
  protected:
    // Handles the sends to this thread's windows until done() holds, for at most ten seconds.
    static bool serviceSendsUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            gui::serviceSends();
            gui::waitForSend(1ms);
        }
        return true;
    }

    gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
    Shell shell;
    std::optional<TerminationWatch> watch{
        std::in_place, [target = shell.messageTarget()] { target.send(endRequest, 0, 0); }};
};

TEST_F(TerminationWin32Test, TheSessionEndIsAnsweredOnlyAfterTheProgramHasEnded) {
    const HWND window = sessionWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindowVisible(window));

    // Asked whether the session may end, the program agrees and goes on; an end that was
    // called off ends nothing either.
    EXPECT_EQ(SendMessageA(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_EQ(SendMessageA(window, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF), 0);
    EXPECT_EQ(shell.ended, 0);

    // The session ends: the answer comes back only when the shell has handled the request.
    std::atomic<bool> answered{false};
    std::atomic<int> endedAtAnswer{-1};
    std::thread system([&] {
        SendMessageA(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
        endedAtAnswer = shell.ended.load();
        answered = true;
    });
    const bool inTime = serviceSendsUntil([&] { return answered.load(); });
    system.join();
    ASSERT_TRUE(inTime);
    EXPECT_EQ(endedAtAnswer, 1);
    EXPECT_EQ(shell.handledOn, std::this_thread::get_id());
}

TEST_F(TerminationWin32Test, AnEndedWatchLeavesNoWindowAndANewOneWatchesAgain) {
    ASSERT_NE(sessionWindow(), nullptr);
    watch.reset();
    EXPECT_EQ(sessionWindow(), nullptr);

    std::atomic<int> calls{0};
    watch.emplace([&] { ++calls; });
    const HWND window = sessionWindow();
    ASSERT_NE(window, nullptr);
    std::thread system([&] { SendMessageA(window, WM_ENDSESSION, TRUE, 0); });
    system.join();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace varo::platform

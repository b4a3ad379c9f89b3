#include "platform/gui/dispatch.hpp"
#include "platform/gui/shell_window.hpp"
#include "shared/wait_routine.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/pump_until.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

namespace varo::shared {
namespace {

using namespace std::chrono_literals;
using platform::Date;
using platform::LocalTime;

namespace gui = platform::gui;

class Ticking : public gui::ShellWindow {
  public:
    void timer() override { ++ticks; }
    std::intptr_t dispatch(const gui::Message& message) override {
        if (message.number == 0x44) {
            ++received;
        }
        return 0;
    }
    int ticks = 0;
    std::atomic<int> received{0};
};

// The headless window system, counting how often the event wait sleeps and until when. An
// event can be made to arrive during the next sleep: the sleep then ends when it comes.
class CountingBackend : public gui::headless::HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    void waitForEvent(std::optional<std::chrono::nanoseconds> deadline) override {
        deadlines.push_back(deadline);
        if (arrival && deadline && arrival->after < *deadline - platform::clock().steady()) {
            platform::clock().sleep(arrival->after);
            gui::post(std::move(arrival->event));
            arrival.reset();
            return;
        }
        HeadlessBackend::waitForEvent(deadline);
    }
    struct Arrival {
        std::chrono::milliseconds after;
        std::function<void()> event;
    };
    std::optional<Arrival> arrival;
    std::vector<std::optional<std::chrono::nanoseconds>> deadlines;
};

class WaitRoutineTest : public ::testing::Test {
  protected:
    WaitRoutineTest() { gui::setBackend(&backend); }
    ~WaitRoutineTest() override { gui::setBackend(nullptr); }

    void startAt(int hour, int minute, int second) {
        clock.emplace(LocalTime{Date::fromYmd(2010, 1, 17), hour, minute, second, 0});
        scope.emplace(*clock);
    }
    std::chrono::nanoseconds elapsedDuring(double seconds) {
        const auto before = clock->steady();
        warte(seconds);
        return clock->steady() - before;
    }

    gui::ResourceModule noResources;
    test::HeadlessGui headless{noResources};
    CountingBackend backend{headless.op};
    std::optional<test::ManualClock> clock;
    std::optional<test::ClockScope> scope;
};

TEST_F(WaitRoutineTest, WaitsTheSecondsWhileTimersAndInputAreHandled) {
    startAt(8, 0, 0);
    Ticking window;
    window.registerTimer(1.0);
    bool posted = false;
    platform::gui::post([&] { posted = true; });
    const auto elapsed = elapsedDuring(2.5);
    EXPECT_GE(elapsed, 2500ms);
    EXPECT_LE(elapsed, 2510ms);
    EXPECT_EQ(window.ticks, 2);
    EXPECT_TRUE(posted);
    // It slept three times: until each tick and until its end, never in between.
    EXPECT_EQ(backend.deadlines,
              (std::vector<std::optional<std::chrono::nanoseconds>>{1000ms, 2000ms, 2500ms}));
}

TEST_F(WaitRoutineTest, AnEventEndsTheSleepAndIsHandledThenTheWaitSleepsOnToItsEnd) {
    startAt(8, 0, 0);
    double handledAt = 0;
    backend.arrival = {100ms, [&] { handledAt = platform::secondsOfDay(); }};
    EXPECT_EQ(elapsedDuring(0.5), 500ms);
    EXPECT_DOUBLE_EQ(handledAt, 8 * 3600 + 0.1);
    EXPECT_EQ(backend.deadlines,
              (std::vector<std::optional<std::chrono::nanoseconds>>{500ms, 500ms}));
}

// On the system clock: the wait really sleeps, and a send from another thread wakes it.
TEST_F(WaitRoutineTest, ASendFromAnotherThreadIsHandledDuringARealWaitThatDoesNotPoll) {
    Ticking window;
    std::atomic<bool> waiting{false};
    std::atomic<bool> sent{false};
    std::thread sender([&waiting, &sent, target = window.messageTarget()] {
        while (!waiting) {
            std::this_thread::yield();
        }
        std::this_thread::sleep_for(50ms);
        target.send(0x44, 1, 0);
        sent = true;
    });
    gui::post([&] { waiting = true; });
    warte(0.3);
    const int receivedDuringTheWait = window.received;
    test::pumpUntil([&] { return sent.load(); });
    sender.join();
    EXPECT_EQ(receivedDuringTheWait, 1);
    // Asleep until the send, then until the end: a few sleeps, where a poll would need hundreds.
    EXPECT_GE(backend.deadlines.size(), 2u);
    EXPECT_LE(backend.deadlines.size(), 4u);
}

TEST_F(WaitRoutineTest, AWaitBegunOneSecondBeforeMidnightEndsAfterAboutOneSecond) {
    startAt(23, 59, 59);
    const auto elapsed = elapsedDuring(3);
    EXPECT_GE(elapsed, 1000ms);
    EXPECT_LE(elapsed, 1010ms);
}

TEST_F(WaitRoutineTest, ZeroOrNegativeSecondsReturnAtOnceWithoutProcessingEvents) {
    startAt(8, 0, 0);
    bool posted = false;
    platform::gui::post([&] { posted = true; });
    EXPECT_EQ(elapsedDuring(0), 0ns);
    EXPECT_EQ(elapsedDuring(-1), 0ns);
    EXPECT_FALSE(posted);
    platform::gui::processPendingEvents();
    EXPECT_TRUE(posted);
}

} // namespace
} // namespace varo::shared

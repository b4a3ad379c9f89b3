#include "platform/gui/dispatch.hpp"
#include "platform/gui/shell_window.hpp"
#include "shared/wait_routine.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::shared {
namespace {

using namespace std::chrono_literals;
using platform::Date;
using platform::LocalTime;

class Ticking : public platform::gui::ShellWindow {
  public:
    void timer() override { ++ticks; }
    int ticks = 0;
};

class WaitRoutineTest : public ::testing::Test {
  protected:
    void startAt(int hour, int minute, int second) {
        clock.emplace(LocalTime{Date::fromYmd(2010, 1, 17), hour, minute, second, 0});
        scope.emplace(*clock);
    }
    std::chrono::nanoseconds elapsedDuring(double seconds) {
        const auto before = clock->steady();
        warte(seconds);
        return clock->steady() - before;
    }

    platform::gui::ResourceModule noResources;
    test::HeadlessGui gui{noResources};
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

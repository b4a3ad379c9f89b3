// SERIAL's watch thread on a port that the test drives: notifications to the window's thread,
// the stop handshake (also while a notification is in flight), destruction while watching, and
// the failures that end the thread.
#include "platform/gui/headless.hpp"
#include "platform/gui/shell_window.hpp"
#include "serial/serial.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/support/pump_until.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace varo::serial {
namespace {

using varo::test::pumpUntil;

using namespace std::chrono_literals;
namespace gui = platform::gui;
namespace comm = platform::comm;

// Handles sends from other threads until done() holds, for at most the limit.
// Records the boxes, which the watch thread shows on its own thread.
class BoxRecorder : public gui::headless::Operator {
  public:
    gui::headless::BoxAnswer answerBox(const gui::headless::BoxRecord& box) override {
        std::lock_guard lock(mutex_);
        boxes_.push_back(box);
        return {};
    }
    gui::headless::IdleAnswer idle(const gui::IdleContext&) override { return {}; }
    std::vector<gui::headless::BoxRecord> boxes() const {
        std::lock_guard lock(mutex_);
        return boxes_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<gui::headless::BoxRecord> boxes_;
};

class ReceivingWindow : public gui::ShellWindow {
  public:
    explicit ReceivingWindow(std::shared_ptr<test::FakeLine> fakeLine)
        : serial(messageTarget(), test::fakeOpener(fakeLine)), line(std::move(fakeLine)) {}

    std::intptr_t dispatch(const gui::Message& message) override {
        if (message.number == wmCommWatchFailed) {
            failures.push_back(static_cast<unsigned>(message.wParam));
            return 0;
        }
        if (message.number != wmCommNotify) {
            return gui::ShellWindow::dispatch(message);
        }
        ++notifications;
        threadWaitedMeanwhile = threadWaitedMeanwhile || line->waiting();
        if (onNotification) {
            onNotification();
        }
        while (serial.receiverPending() != 0) {
            received += serial.read(1);
        }
        return 0;
    }

    Serial serial;
    std::shared_ptr<test::FakeLine> line;
    int notifications = 0;
    bool threadWaitedMeanwhile = false;
    std::string received;
    std::vector<unsigned> failures;
    std::function<void()> onNotification;
};

class SerialWatchTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(window.serial.open("Com2")); }
    void TearDown() override { window.serial.close(); }

    test::ScratchWorld world;
    BoxRecorder boxes;
    gui::headless::BackendScope backend{boxes};
    std::shared_ptr<test::FakeLine> line = std::make_shared<test::FakeLine>();
    ReceivingWindow window{line};
};

TEST_F(SerialWatchTest, ReceivedCharactersAreHandledOnTheWindowsThreadOneNotificationAtATime) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("abc");
    ASSERT_TRUE(pumpUntil([&] { return window.received == "abc"; }));
    ASSERT_TRUE(line->waitForWaiter()); // waiting again once the window has handled it
    line->receive("d");
    ASSERT_TRUE(pumpUntil([&] { return window.received == "abcd"; }));
    EXPECT_FALSE(window.threadWaitedMeanwhile);
    EXPECT_TRUE(window.serial.disableEvents());
}

TEST_F(SerialWatchTest, ASecondEnableIsRefusedAndOnlyOneThreadWatches) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    EXPECT_FALSE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("x");
    ASSERT_TRUE(pumpUntil([&] { return window.received == "x"; }));
    EXPECT_TRUE(window.serial.disableEvents());
    EXPECT_EQ(line->mostWaiters(), 1);
    const auto calls = line->calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "setCommMask(1)"), 1);
    EXPECT_TRUE(window.serial.disableEvents()); // no longer enabled
}

TEST_F(SerialWatchTest, DisablingWhileANotificationIsInFlightHandlesItAndThenNothingMore) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("7");
    ASSERT_TRUE(gui::waitForSend(10s)); // the watch thread waits in its send
    EXPECT_TRUE(window.serial.disableEvents());
    EXPECT_EQ(window.received, "7");
    EXPECT_FALSE(line->waiting());

    line->receive("8");
    EXPECT_FALSE(pumpUntil([&] { return window.notifications > 1; }, 100ms));
    EXPECT_EQ(window.received, "7");
}

TEST_F(SerialWatchTest, EnablingAgainAfterDisablingStartsAFreshThread) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(window.serial.disableEvents());
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("z");
    ASSERT_TRUE(pumpUntil([&] { return window.received == "z"; }));
}

TEST_F(SerialWatchTest, CloseStopsTheThreadBeforeThePortCloses) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    ASSERT_TRUE(window.serial.close());
    EXPECT_FALSE(line->closedWhileWaiting());
    const auto calls = line->calls();
    const auto cleared = std::find(calls.begin(), calls.end(), "setCommMask(0)");
    const auto closed = std::find(calls.begin(), calls.end(), "close");
    EXPECT_LT(cleared, closed);
    EXPECT_FALSE(window.serial.isOpen());
    EXPECT_TRUE(window.serial.disableEvents());
}

TEST_F(SerialWatchTest, DestroyingAWatchingObjectEndsItsThreadAndClosesThePort) {
    auto other = std::make_shared<test::FakeLine>();
    auto watching = std::make_unique<Serial>(window.messageTarget(), test::fakeOpener(other));
    ASSERT_TRUE(watching->open("Com3"));
    ASSERT_TRUE(watching->enableEvents(comm::evRxChar));
    ASSERT_TRUE(other->waitForWaiter());
    other->receive("q"); // a notification in flight during the destruction
    ASSERT_TRUE(gui::waitForSend(10s));
    window.onNotification = [&] { other->take(1); };
    watching.reset();
    EXPECT_FALSE(other->waiting());
    EXPECT_FALSE(other->closedWhileWaiting());
    EXPECT_EQ(other->closes(), 1);
}

TEST_F(SerialWatchTest, AMaskTheThreadCannotSetEndsItWithABox) {
    line->failOn("setCommMask(1)", 87);
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(pumpUntil([&] { return boxes.boxes().size() == 1; }));
    EXPECT_EQ(boxes.boxes()[0].caption, "CommWatchProc Error");
    EXPECT_EQ(boxes.boxes()[0].text, "SetCommMask failed!");
    EXPECT_EQ(boxes.boxes()[0].ownerCaption, "");
    EXPECT_TRUE(window.failures.empty());

    line->failOn("setCommMask(0)", 31);
    EXPECT_FALSE(window.serial.disableEvents()); // still watching, without a thread that waits
    EXPECT_EQ(window.serial.errorDesc(), "SetCommMask failed in DisableEvents.");
    EXPECT_EQ(window.serial.errorCode(), "31");
    line->clearFailures();
    EXPECT_TRUE(window.serial.disableEvents());
}

TEST_F(SerialWatchTest, AFailedWaitIsReportedOnceToTheWindow) {
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->failWait(comm::errorDeviceNotConnected);
    ASSERT_TRUE(pumpUntil([&] { return !window.failures.empty(); }));
    EXPECT_EQ(window.failures, std::vector<unsigned>{comm::errorDeviceNotConnected});

    line->receive("lost");
    EXPECT_FALSE(pumpUntil([&] { return window.notifications > 0; }, 100ms));
    EXPECT_EQ(window.failures.size(), 1u);
    EXPECT_TRUE(window.serial.disableEvents());
}

TEST_F(SerialWatchTest, AWaitThatTheStopEndsAsFailedIsNoFailure) {
    line->maskChangeFailsWait(); // as Wine ends the wait when the mask is cleared
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    EXPECT_TRUE(window.serial.disableEvents());
    EXPECT_TRUE(window.failures.empty());
}

TEST_F(SerialWatchTest, AStopThatComesJustBeforeTheWaitStillEndsTheThread) {
    line->nextWaitBeginsAfterTheStop();
    ASSERT_TRUE(window.serial.enableEvents(comm::evRxChar));
    // Run on another thread only so that a stop that never ends cannot hang the test.
    auto stopped = std::async(std::launch::async, [&] { return window.serial.disableEvents(); });
    if (stopped.wait_for(10s) != std::future_status::ready) {
        line->failWait(comm::errorOperationAborted);
        FAIL() << "the wait begun after the stop was never ended";
    }
    EXPECT_TRUE(stopped.get());
}

// A send would hold the watch thread until this thread handles it: a watch thread that waits
// again while nobody here handles anything has sent nothing, to this window or any other.
TEST_F(SerialWatchTest, WithoutANotifyWindowNothingIsSent) {
    Serial silent(std::nullopt, test::fakeOpener(line));
    window.serial.close();
    ASSERT_TRUE(silent.open("Com2"));
    ASSERT_TRUE(silent.enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("x");
    const auto waits = [&] {
        const auto calls = line->calls();
        return std::count(calls.begin(), calls.end(), "waitCommEvent");
    };
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (waits() < 2 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(waits(), 2) << "the watch thread did not come back to its wait";
    EXPECT_FALSE(gui::serviceSends());
    EXPECT_TRUE(silent.disableEvents());
    EXPECT_EQ(window.notifications, 0);
    EXPECT_EQ(silent.receiverPending(), 1); // nobody read the byte
}

} // namespace
} // namespace varo::serial

#include "platform/gui/shell_window.hpp"
#include "tests/support/headless_gui.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace varo::platform::gui {
namespace {

using namespace std::chrono_literals;

constexpr unsigned commNotify = 0x44;

class Receiver : public ShellWindow {
  public:
    std::intptr_t dispatch(const Message& message) override {
        if (message.number != commNotify) {
            return ShellWindow::dispatch(message);
        }
        handledOn = std::this_thread::get_id();
        ++handled;
        std::this_thread::sleep_for(slowness);
        if (fail) {
            throw std::runtime_error("Fehler im Handler");
        }
        return 42;
    }
    std::thread::id handledOn;
    int handled = 0;
    std::chrono::milliseconds slowness{0};
    bool fail = false;
};

class SyncSendTest : public ::testing::Test {
  protected:
    ResourceModule noResources;
    test::HeadlessGui gui{noResources};
    Receiver window;
};

TEST_F(SyncSendTest, AWorkersSendIsHandledOnTheWindowsThreadWhileTheWorkerWaits) {
    std::atomic<bool> returned{false};
    std::intptr_t result = 0;
    bool posted = false;
    post([&] { posted = true; });
    std::thread worker([&, target = window.messageTarget()] {
        result = target.send(commNotify, 1, 0);
        returned = true;
    });
    ASSERT_TRUE(waitForSend(10s));
    std::this_thread::sleep_for(10ms);
    EXPECT_FALSE(returned); // nobody has handled it yet

    waitServicingSends([&] { return returned.load(); });
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(window.handledOn, std::this_thread::get_id());
    EXPECT_FALSE(posted); // waiting for the worker handles sends only
    processPendingEvents();
    EXPECT_TRUE(posted);
}

TEST_F(SyncSendTest, StoppingAWorkerWhileItsSendIsInFlightDoesNotDeadlock) {
    window.slowness = 50ms;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
    std::thread worker([&, target = window.messageTarget()] {
        while (!stop) {
            target.send(commNotify, 1, 0);
        }
        ended = true;
    });
    ASSERT_TRUE(waitForSend(10s)); // a send is in flight: the worker blocks in it
    stop = true;
    waitServicingSends([&] { return ended.load(); });
    worker.join();
    EXPECT_GE(window.handled, 1);
}

TEST_F(SyncSendTest, ASendToAWindowThatEndsReturnsZero) {
    std::intptr_t result = -1;
    std::thread worker(
        [&, target = window.messageTarget()] { result = target.send(commNotify, 1, 0); });
    ASSERT_TRUE(waitForSend(10s));
    window.endWindow(); // before the queued send is handled
    serviceSends();
    worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.handled, 0);

    std::thread late(
        [&, target = window.messageTarget()] { result = target.send(commNotify, 1, 0); });
    late.join(); // no waiting for a window that is gone
    EXPECT_EQ(result, 0);
}

TEST_F(SyncSendTest, AnErrorInTheHandlerReleasesTheSenderAndReachesTheWindowsThread) {
    window.fail = true;
    std::intptr_t result = -1;
    std::thread worker(
        [&, target = window.messageTarget()] { result = target.send(commNotify, 1, 0); });
    ASSERT_TRUE(waitForSend(10s));
    EXPECT_THROW(serviceSends(), std::runtime_error);
    worker.join();
    EXPECT_EQ(result, 0);
}

// Another thread (a termination watch's handler) ends the loop: the wait it is in ends, the next
// step throws LoopEnded, once, and the loop then goes on as before.
TEST_F(SyncSendTest, AnotherThreadEndsTheLoopOutOfItsWaitOnce) {
    std::thread other([loop = LoopTarget::ofThisThread()] { loop.end(); });
    const auto waitAndStep = [] {
        for (;;) {
            waitForEvent(1h); // only the end request comes
            processPendingEvents();
        }
    };
    EXPECT_THROW(waitAndStep(), LoopEnded);
    other.join();
    bool posted = false;
    post([&] { posted = true; });
    EXPECT_NO_THROW(processPendingEvents());
    EXPECT_TRUE(posted);
}

TEST_F(SyncSendTest, ASendOnTheWindowsOwnThreadIsHandledAtOnce) {
    EXPECT_EQ(window.sendMessage(commNotify, 1, 0), 42);
    EXPECT_EQ(window.sendMessage(0x10, 0, 0), 0); // a message the window does not handle
    EXPECT_EQ(window.handled, 1);
}

} // namespace
} // namespace varo::platform::gui

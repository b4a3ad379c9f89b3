// The receiving edit control: notifications become packets while the converter is in
// operation, and the end of reception is reported.
#include "serial/receiving.hpp"
#include "serial/serial_mle.hpp"
#include "tests/serial/fake_port.hpp"
#include "tests/serial/recording_report.hpp"
#include "tests/serial_watch/receiving_window.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/pump_until.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace varo::serial {
namespace {

using varo::test::pumpUntil;

using test::RecordingReport;

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;
namespace gui = platform::gui;
namespace comm = platform::comm;

class SerialMleTest : public ::testing::Test, protected test::RecordingReceiver {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mle.device().open("Com2"));
        ASSERT_TRUE(mle.device().enableEvents(comm::evRxChar));
        ASSERT_TRUE(line->waitForWaiter());
    }
    void TearDown() override { window.endWindow(); }

    test::ScratchWorld world;
    test::HeadlessGui gui{test::receivingModule()};
    std::shared_ptr<test::FakeLine> line = std::make_shared<test::FakeLine>();
    test::ReceivingWindow window;
    SerialMle& mle = window.bind<SerialMle>(116, "COMMEDIT", &receiver, test::fakeOpener(line));
};

TEST_F(SerialMleTest, ReceivedCharactersBecomePacketsInTheRing) {
    line->receive("12345\r\n$AL");
    line->receive("ARM\r");
    ASSERT_TRUE(pumpUntil([&] { return ring.waiting() == 2; }));
    EXPECT_EQ(taken(), (Lines{"12345", "$ALARM"}));
    EXPECT_EQ(line->inQueue(), 0u);
}

TEST_F(SerialMleTest, OutOfOperationNothingIsRead) {
    window.inOperation = false;
    line->receive("7\r");
    ASSERT_TRUE(gui::waitForSend(10s));
    EXPECT_FALSE(pumpUntil([&] { return !ring.empty(); }, 100ms));
    EXPECT_EQ(line->inQueue(), 2u);
}

TEST_F(SerialMleTest, AReadThatFailsEndsTheCallAfterGoingToTheStateMachine) {
    ASSERT_TRUE(mle.device().disableEvents());
    line->receive("x");
    line->failOn("read", 23);
    mle.sendMessage(wmCommNotify, 1, 0); // would never return if the failed read were repeated
    EXPECT_EQ(receiver.nRecvState(), TelegramReceiver::record);
    EXPECT_EQ(mle.device().errorDesc(), "ReadFile failed in Serial:ReadCommBlock(2).");
}

TEST_F(SerialMleTest, AWatchThatEndsOnAFailedWaitIsReportedAndLogged) {
    line->failWait(comm::errorDeviceNotConnected);
    ASSERT_TRUE(pumpUntil([&] { return !report.messages.empty(); }));
    const std::string text = "Serielle Schnittstelle empf\xE4ngt nicht mehr - Fehler 1167";
    EXPECT_EQ(report.messages, Lines{text});
    EXPECT_EQ(report.logs, Lines{"FEHLER - " + text});
}

TEST_F(SerialMleTest, TheDeviceTakesOnlyASerial) {
    Serial& before = mle.device();
    EXPECT_EQ(&mle.device(nullptr), &before);
    auto replacement = std::make_unique<Serial>(mle.messageTarget(), test::fakeOpener(line));
    Serial* raw = replacement.get();
    EXPECT_EQ(&mle.device(std::move(replacement)), raw); // the old one stopped and closed
    EXPECT_EQ(line->opens(), line->closes());
}

TEST(SerialMleLifetime, DestroyingTheWindowWhileWatchingStopsTheThreadAndClosesThePort) {
    test::ScratchWorld world;
    test::HeadlessGui gui{test::receivingModule()};
    auto line = std::make_shared<test::FakeLine>();
    test::RecordingReceiver parts;
    auto window = std::make_unique<test::ReceivingWindow>();
    auto& mle = window->bind<SerialMle>(116, "COMMEDIT", &parts.receiver, test::fakeOpener(line));
    ASSERT_TRUE(mle.device().open("Com2"));
    ASSERT_TRUE(mle.device().enableEvents(comm::evRxChar));
    ASSERT_TRUE(line->waitForWaiter());
    line->receive("5"); // a notification in flight as the window goes
    ASSERT_TRUE(gui::waitForSend(10s));
    window.reset();
    EXPECT_FALSE(line->waiting());
    EXPECT_EQ(line->opens(), line->closes());
}

// A window destroyed in operation (the error handler's DESTROY) lives on as an object, but its
// port closes and its watch thread stops with it, also while a notification is in flight.
TEST_F(SerialMleTest, ADestroyedWindowKeepsNoPortOpenAndNoWatchRunning) {
    line->receive("7\r");
    ASSERT_TRUE(gui::waitForSend(10s));
    window.destroy();
    EXPECT_FALSE(mle.device().isOpen());
    EXPECT_FALSE(line->waiting());
    EXPECT_EQ(line->opens(), line->closes());
    EXPECT_TRUE(ring.empty());
}

TEST(SerialMleProgramTest, TheProgramsReceiverUsesNachrichtAndTheLog) {
    test::ScratchWorld world;
    test::HeadlessGui gui{test::receivingModule()};
    auto line = std::make_shared<test::FakeLine>();
    test::ReceivingWindow window;
    auto& mle = window.bind<SerialMle>(116, "COMMEDIT", nullptr, test::fakeOpener(line));
    mle.sendMessage(wmCommWatchFailed, comm::errorDeviceNotConnected, 0);
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].caption, "Hinweis");
    EXPECT_EQ(gui.op.boxes()[0].text,
              "Serielle Schnittstelle empf\xE4ngt nicht mehr - Fehler 1167");
    EXPECT_NE(
        world.readFile("FMSLOG.TXT")
            .find(" | FEHLER - Serielle Schnittstelle empf\xE4ngt nicht mehr - Fehler 1167\r\n"),
        std::string::npos);
    window.endWindow();
}

} // namespace
} // namespace varo::serial

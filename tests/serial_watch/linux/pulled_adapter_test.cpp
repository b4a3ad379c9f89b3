// A line that goes away under the watch thread (a USB adapter pulled out): the operator is told
// once, in a message and in the log, that the converter no longer receives.
#include "serial/serial_mle.hpp"
#include "tests/serial_watch/receiving_window.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/port_pair.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

using namespace std::chrono_literals;

TEST(PulledAdapter, TheEndOfReceptionIsReportedOnceInAMessageAndTheLog) {
    test::ScratchWorld world;
    test::HeadlessGui gui{test::receivingModule()};
    test::PortPair pair;
    ASSERT_TRUE(pair.available()) << pair.unavailableReason();
    test::ReceivingWindow window;
    auto& mle = window.bind<SerialMle>(116, "COMMEDIT");
    ASSERT_TRUE(mle.device().open(pair.nearName()));
    ASSERT_TRUE(mle.device().enableEvents(platform::comm::evRxChar));

    ASSERT_TRUE(pair.cut());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    platform::gui::waitServicingSends(
        [&] { return !gui.op.boxes().empty() || std::chrono::steady_clock::now() > deadline; });
    const std::string text = "Serielle Schnittstelle empf\xE4ngt nicht mehr - Fehler 1167";
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    EXPECT_EQ(gui.op.boxes()[0].caption, "Hinweis");
    EXPECT_EQ(gui.op.boxes()[0].text, text);
    EXPECT_NE(world.readFile("FMSLOG.TXT").find(" | FEHLER - " + text + "\r\n"), std::string::npos);

    EXPECT_TRUE(mle.device().disableEvents());
    EXPECT_TRUE(mle.device().close());
    EXPECT_EQ(gui.op.boxes().size(), 1u);
    window.endWindow();
}

} // namespace
} // namespace varo::serial

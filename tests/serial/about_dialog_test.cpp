#include "platform/gui/headless.hpp"
#include "platform/system.hpp"
#include "resources/serial_resources.hpp"
#include "serial/about_dialog.hpp"
#include "serial/converter_values.hpp"
#include "tests/support/headless_gui.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>

namespace varo::serial {
namespace {

namespace user = gui::headless::user;

class AboutDialogTest : public ::testing::Test {
  protected:
    test::HeadlessGui gui{resources::serialResources()};
};

TEST_F(AboutDialogTest, ShowsTheVersionAndTheFreeMemoryAndResources) {
    const std::uint64_t kilobytesBefore = platform::memoryStatistic(0) / 1024;
    AboutDialog about;
    const std::uint64_t kilobytesAfter = platform::memoryStatistic(0) / 1024;
    EXPECT_EQ(about.caption(), "Varo - Feuerwehrverwaltung");
    EXPECT_EQ(about.hyperLabel().name, "_ABOUTDIALOG");
    EXPECT_EQ(about.theFixedText2->caption(), "Version 1.0-17.01.10-Build001");
    EXPECT_EQ(about.theFixedText2->caption(), "Version " + std::string(programVersion));
    EXPECT_TRUE(std::regex_match(about.freeMemoryText->caption(), std::regex("[0-9]+ Kb Free")))
        << about.freeMemoryText->caption();
    // The figure moves while the dialog is made, so only its order of size is compared: a
    // count of bytes would be a thousand times too large.
    const std::uint64_t shown = std::stoull(about.freeMemoryText->caption());
    EXPECT_GE(shown, std::min(kilobytesBefore, kilobytesAfter) / 2);
    EXPECT_LE(shown, std::max(kilobytesBefore, kilobytesAfter) * 2);
    EXPECT_TRUE(std::regex_match(about.freeResourcesText->caption(), std::regex("[0-9]+% Free")))
        << about.freeResourcesText->caption();
    EXPECT_EQ(about.theFixedText1->caption(), "Varo - Koru f\xfcr Window\xb4s");
    ASSERT_TRUE(about.theFixedText1->font().has_value());
    EXPECT_EQ(about.theFixedText1->font()->points, 10);
    EXPECT_EQ(about.theFixedText5->caption(), "Hauptspeicher :");
    EXPECT_EQ(about.theFixedText4->caption(), "Systemresourcen:");
    ASSERT_NE(gui::headless::image(*about.theFixedIcon1), nullptr);
    EXPECT_EQ(gui::headless::image(*about.theFixedIcon1)->name, "VAROICON");
}

TEST_F(AboutDialogTest, RunsModallyUntilItsOkButton) {
    gui::ShellWindow shell;
    AboutDialog about(&shell);
    gui.op.then([&] { user::click(*about.okButton); });
    about.show();
    EXPECT_FALSE(about.exists());
    EXPECT_TRUE(shell.isEnabled());
}

} // namespace
} // namespace varo::serial

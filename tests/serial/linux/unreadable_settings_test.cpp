// A settings store that the converter cannot read: it runs on the start values, says so, and
// leaves the store as it is.
#include "resources/serial_resources.hpp"
#include "serial/startup_checks.hpp"
#include "shared/log_writers.hpp"
#include "shared/program_windows.hpp"
#include "tests/support/headless_gui.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace varo::serial {
namespace {

// Run as root, as CI does, a file without read permission can still be read: a directory in
// the store's place cannot be read by anyone.
TEST(UnreadableSettings, StartupSaysSoAndLeavesTheStoreAlone) {
    const test::ScratchWorld world;
    test::HeadlessGui gui{resources::serialResources()};
    shared::programWindows() = {};
    shared::logState() = {};
    std::filesystem::create_directory(world.hostPath() / "settings.reg");

    ConverterValues values;
    loadSerialSettings(values);
    loadSwitches(values);
    reportUnreadableSettings();

    EXPECT_EQ(values.cPort, "Com2");
    EXPECT_EQ(values.nBaud, 9600);
    ASSERT_EQ(gui.op.boxes().size(), 1u);
    const std::string expected =
        "Einstellungen nicht lesbar - Varo-Serial arbeitet mit den Standardwerten ! (" +
        (world.hostPath() / "settings.reg").string() + ": Is a directory)";
    EXPECT_EQ(gui.op.boxes()[0].text, expected);
    EXPECT_NE(world.readFile("LOG.TXT").find(expected), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(world.hostPath() / "settings.reg"));
    shared::programWindows() = {};
}

TEST(UnreadableSettings, AReadableOrMissingStoreIsNotReported) {
    const test::ScratchWorld world;
    test::HeadlessGui gui{resources::serialResources()};
    shared::programWindows() = {};
    reportUnreadableSettings();
    world.writeFile("settings.reg", "[VaroSerial]\n\"SerialPort\"=\"Com3\"\n");
    reportUnreadableSettings();
    EXPECT_TRUE(gui.op.boxes().empty());
    EXPECT_FALSE(std::filesystem::exists(world.hostPath() / "LOG.TXT"));
}

} // namespace
} // namespace varo::serial

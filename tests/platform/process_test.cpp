#include "platform/process.hpp"

#include "platform/text.hpp"
#include "tests/platform/command_line_cases.hpp"
#include "tests/platform/wait_for_file.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

namespace varo::platform {
namespace {

TEST(CommandLine, SplitsAsWindowsDoes) {
    for (const auto& [line, arguments] : test::commandLineCases) {
        EXPECT_EQ(splitCommandLine(line), arguments) << line;
    }
    EXPECT_TRUE(splitCommandLine("").empty());
}

TEST(CommandLine, RawCommandLineNamesThisProgram) {
    const auto arguments = splitCommandLine(rawCommandLine());
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(upper(arguments.front()).find("PLATFORM_TESTS"), std::string::npos)
        << rawCommandLine();
}

// The helper run_marker lies beside this test program; it is named here in another case and
// without ".exe", as the converter names itself in its restart command.
TEST(RunCommand, StartsAProgramFromTheProgramDirectoryWithItsArguments) {
    test::ScratchWorld world;
    ASSERT_TRUE(runCommand(R"(RUN_MARKER started.txt alpha "two words" "say \"hi\"" "")"));
    ASSERT_TRUE(test::waitForFile(world.hostPath() / "started.txt"));
    EXPECT_EQ(world.readFile("started.txt"), "alpha\ntwo words\nsay \"hi\"\n\n");
}

TEST(RunCommand, FailsForAProgramThatIsNowhere) {
    test::ScratchWorld world;
    EXPECT_FALSE(runCommand("NO_SUCH_PROGRAM_4711 AUTOSTART"));
    EXPECT_FALSE(runCommand(R"(.\missing\RUN_MARKER x.txt)"));
    EXPECT_FALSE(runCommand(""));
    EXPECT_FALSE(runCommand("   "));
}

} // namespace
} // namespace varo::platform

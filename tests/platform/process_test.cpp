#include "platform/process.hpp"

#include "platform/text.hpp"
#include "tests/platform/command_line_cases.hpp"
#include "tests/platform/wait_for_file.hpp"
#include "tests/support/test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(test::waitForFileContent(world.hostPath() / "started.txt"),
              "alpha\ntwo words\nsay \"hi\"\n\n");
}

TEST(RunCommand, FailsForAProgramThatIsNowhere) {
    test::ScratchWorld world;
    EXPECT_FALSE(runCommand("NO_SUCH_PROGRAM_4711 AUTOSTART"));
    EXPECT_FALSE(runCommand(R"(.\missing\RUN_MARKER x.txt)"));
    EXPECT_FALSE(runCommand(""));
    EXPECT_FALSE(runCommand("   "));
}

// A caption of this test run's own: under Wine all test programs share one window system.
std::string scratchCaption(const std::string& what) {
    return " Varo Claim Test " + std::to_string(std::random_device{}()) + " " + what;
}

TEST(InstanceClaim, ASecondClaimIsRefusedUntilTheFirstEnds) {
    test::ScratchWorld world;
    const std::string caption = scratchCaption("Build001");
    {
        const auto first = InstanceClaim::claim(caption);
        ASSERT_TRUE(first);
        EXPECT_FALSE(InstanceClaim::claim(caption));
        EXPECT_FALSE(InstanceClaim::claim(upper(caption))); // as FindWindow compares
        EXPECT_TRUE(InstanceClaim::claim(scratchCaption("Build002")));
    }
    EXPECT_TRUE(InstanceClaim::claim(caption));
}

// Claims the caption as soon as no one else holds it; false when that takes longer than only a
// hang could make it.
bool claimOnceFree(const std::string& caption) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!InstanceClaim::claim(caption)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Two programs that claim at the same moment: each has looked for the other's window before
// either has made its own, so a test without a claim lets both run.
TEST(InstanceClaim, OfTwoProgramsStartedTogetherExactlyOneGetsIt) {
    test::ScratchWorld world;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::string caption = scratchCaption("round " + std::to_string(round));
        const std::string go = "go" + std::to_string(round);
        const std::string done = "done" + std::to_string(round);
        std::vector<std::string> results;
        for (const char* program : {"a", "b"}) {
            results.push_back(program + std::to_string(round) + ".txt");
            ASSERT_TRUE(runCommand("INSTANCE_CLAIMER " + results.back() + " \"" + caption + "\" " +
                                   go + " " + done));
        }
        for (const std::string& result : results) {
            ASSERT_TRUE(test::waitForFile(world.hostPath() / (result + ".ready")));
        }
        world.writeFile(go, "");
        std::vector<std::string> outcomes;
        for (const std::string& result : results) {
            outcomes.push_back(test::waitForFileContent(world.hostPath() / result));
        }
        std::sort(outcomes.begin(), outcomes.end());
        EXPECT_EQ(outcomes, (std::vector<std::string>{"claimed", "refused"}));
        // The winner lets go of its claim and ends once it sees the done file. Waiting for that
        // here keeps it from outliving the test with the test's output still open, and from
        // waiting in vain for a done file that the scratch directory took with it.
        world.writeFile(done, "");
        EXPECT_TRUE(claimOnceFree(caption));
    }
}

} // namespace
} // namespace varo::platform

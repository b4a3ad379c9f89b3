#include "shared/assertion_trace.hpp"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace varo::shared {
namespace {

std::vector<std::string> consoleLinesOf(void (*routine)(bool, const CallLevels&), bool condition,
                                        const CallLevels& levels) {
    testing::internal::CaptureStdout();
    routine(condition, levels);
    std::istringstream output(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// A routine that checks a condition, as a program's routine would, and hands its caller on.
std::uint32_t checkedLine = 0;
void checkingRoutine(bool condition, SourcePlace caller = {}) {
    checkedLine = __LINE__ + 1;
    test(condition, {SourcePlace{}, caller});
}

TEST(TestRoutine, AConditionThatHoldsWritesNothing) {
    EXPECT_TRUE(consoleLinesOf(&test, true, {}).empty());
    EXPECT_TRUE(consoleLinesOf(&starterTest, true, {}).empty());
}

TEST(TestRoutine, AFailedConditionNamesFileRoutineAndLineOfFourLevels) {
    testing::internal::CaptureStdout();
    const std::uint32_t callerLine = __LINE__ + 1;
    checkingRoutine(false);
    std::istringstream output(testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Fehler in : assertion_trace_test.cpp / checkingRoutine / " +
                            std::to_string(checkedLine));
    EXPECT_EQ(lines[1],
              "   Caller : assertion_trace_test.cpp / TestBody / " + std::to_string(callerLine));
    // Levels that nobody handed on read as the runtime reads levels above its stack.
    EXPECT_EQ(lines[2], "   Caller :  /  / 0");
    EXPECT_EQ(lines[3], "   Caller :  /  / 0");
}

TEST(TestRoutine, TheStartersBuildNamesItselfItsCallerAndOneLevelAbove) {
    const SourcePlace caller{"aufrufer", 12, "C:\\VARO\\Start.prg"};
    const SourcePlace above{"oben", 34, "/src/Oben.prg"};
    const auto lines = consoleLinesOf(&starterTest, false, {caller, above});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Fehler in : assertion_trace.cpp / starterTest / ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1], "Fehler in : Start.prg / aufrufer / 12");
    EXPECT_EQ(lines[2], "   Caller : Oben.prg / oben / 34");
}

} // namespace
} // namespace varo::shared

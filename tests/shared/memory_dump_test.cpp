#include "shared/memory_dump.hpp"

#include <gtest/gtest.h>

#include <cctype>

namespace varo::shared {
namespace {

// A figure field: 12 characters, blanks and then at least one digit.
bool isFigure(std::string_view field) {
    const auto digits = field.find_first_not_of(' ');
    if (field.size() != 12 || digits == std::string_view::npos) {
        return false;
    }
    for (char c : field.substr(digits)) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

void expectMemoryLine(const std::string& line) {
    //                   "MEM " F0 "  " F1 " DYNFREE:" F2 "  " F3
    ASSERT_EQ(line.size(), 4u + 12 + 2 + 12 + 9 + 12 + 2 + 12) << line;
    EXPECT_EQ(line.substr(0, 4), "MEM ");
    EXPECT_TRUE(isFigure(line.substr(4, 12))) << line;
    EXPECT_EQ(line.substr(16, 2), "  ");
    EXPECT_TRUE(isFigure(line.substr(18, 12))) << line;
    EXPECT_EQ(line.substr(30, 9), " DYNFREE:");
    EXPECT_TRUE(isFigure(line.substr(39, 12))) << line;
    EXPECT_EQ(line.substr(51, 2), "  ");
    EXPECT_TRUE(isFigure(line.substr(53, 12))) << line;
    EXPECT_NE(std::stoull(line.substr(4, 12)), 0u) << "free memory";
}

TEST(MemoryDump, EveryTwentyFifthCallGivesTheMemoryLine) {
    for (int call = 1; call <= 50; ++call) {
        const std::string line = memoryDump("MEM");
        if (call % 25 == 0) {
            expectMemoryLine(line);
        } else {
            EXPECT_EQ(line, "") << "call " << call;
        }
    }
}

} // namespace
} // namespace varo::shared

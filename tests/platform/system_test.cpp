#include "platform/system.hpp"

#include "platform/text.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace varo::platform {
namespace {

constexpr std::uint64_t megabyte = 1024 * 1024;
constexpr std::uint64_t saneBound = megabyte * megabyte * 16; // 16 TiB

TEST(System, MemoryFiguresArePlausible) {
    const auto freeMemory = memoryStatistic(0);
    const auto workingSet = memoryStatistic(1);
    const auto freeHeap = memoryStatistic(2);
    const auto peak = memoryStatistic(3);
    EXPECT_GT(freeMemory, megabyte);
    EXPECT_LT(freeMemory, saneBound);
    EXPECT_GT(workingSet, 100 * 1024u);
    EXPECT_LT(workingSet, saneBound);
    EXPECT_LT(freeHeap, saneBound);
    EXPECT_GE(peak, workingSet);
    EXPECT_LE(memoryStatistic(100), 100u);
    EXPECT_EQ(memoryStatistic(4), 0u);
    EXPECT_EQ(memoryStatistic(-1), 0u);
}

TEST(System, WorkingSetIsThisProcesses) {
    const auto before = memoryStatistic(1);
    const std::size_t size = 64 * megabyte;
    auto block = std::make_unique<char[]>(size);
    std::memset(block.get(), 1, size); // touch every page
    EXPECT_GT(memoryStatistic(1), before + 32 * megabyte);
    EXPECT_GT(memoryStatistic(3), before + 32 * megabyte);
    EXPECT_EQ(block[size - 1], 1);
}

// The computer name as Windows gives it: one label, upper case, at most 15 characters.
TEST(System, NetworkNameIsTheComputerName) {
    const std::string name = networkName();
    EXPECT_FALSE(name.empty());
    EXPECT_LE(name.size(), 15u);
    EXPECT_EQ(name.find('.'), std::string::npos);
    EXPECT_EQ(upper(name), name);
}

} // namespace
} // namespace varo::platform

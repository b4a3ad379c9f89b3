#include "shared/memory_dump.hpp"

#include "platform/system.hpp"

#include <cstdio>

namespace varo::shared {

namespace {

constexpr int reportEvery = 25;

std::string figure(int statistic) {
    char field[32];
    std::snprintf(field, sizeof field, "%12llu",
                  static_cast<unsigned long long>(platform::memoryStatistic(statistic)));
    return field;
}

} // namespace

std::string memoryDump(std::string_view text) {
    static int calls = 0; // GUI thread only
    if (++calls != reportEvery) {
        return {};
    }
    calls = 0;
    return std::string(text) + " " + figure(0) + "  " + figure(1) + " DYNFREE:" + figure(2) + "  " +
           figure(3);
}

} // namespace varo::shared

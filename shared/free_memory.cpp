#include "shared/free_memory.hpp"

#include "platform/system.hpp"

namespace varo::shared {

std::string freeMemory() {
    return std::to_string(platform::memoryStatistic(0) / 1024) + " Kb Free";
}

std::string freeResources() {
    return std::to_string(platform::memoryStatistic(100)) + "% Free";
}

} // namespace varo::shared

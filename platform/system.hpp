#pragma once
// Facts about the machine and the process.
#include <cstdint>
#include <string>

namespace varo::platform {

// The runtime's memory statistics: 0 free memory in bytes, 1 the process's working set in bytes,
// 2 free dynamic memory in bytes, 3 the process's peak working set in bytes.
std::uint64_t memoryStatistic(int which);

// The workstation's network name (computer name).
std::string networkName();

} // namespace varo::platform

#pragma once
// Facts about the machine and the process.
#include <cstdint>
#include <string>

namespace varo::platform {

// The runtime's memory statistics:
//   0 free memory in bytes (physical memory available to programs),
//   1 the process's working set in bytes,
//   2 free dynamic memory in bytes (the free space inside the C runtime's heap),
//   3 the process's peak working set in bytes,
//   100 free system resources in percent (the share of physical memory available).
// Any other selector gives 0, as does a figure the system refuses to tell.
std::uint64_t memoryStatistic(int which);

// The workstation's network name: the computer name as Windows gives it (upper case, at most
// 15 characters; on Linux taken from the host name). Empty when the system does not tell it.
std::string networkName();

} // namespace varo::platform

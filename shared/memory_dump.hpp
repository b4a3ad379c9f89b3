#pragma once
// The memory line of the converter's debug log.
#include <string>
#include <string_view>

namespace varo::shared {

// Counts its calls over the program's life. Every 25th call returns
//   text + " " + F0 + "  " + F1 + " DYNFREE:" + F2 + "  " + F3
// where Fn is the runtime's memory statistic n right-aligned in 12 characters (0 free memory,
// 1 working set, 2 free dynamic memory, 3 peak working set, all in bytes); every other call
// returns an empty text.
std::string memoryDump(std::string_view text);

} // namespace varo::shared

#pragma once
// The free-memory texts of the About dialog.
#include <string>

namespace varo::shared {

// The free memory in kilobytes (memory statistic 0 divided by 1024), then " Kb Free".
std::string freeMemory();
// The free system resources in percent (memory statistic 100), then "% Free".
std::string freeResources();

} // namespace varo::shared

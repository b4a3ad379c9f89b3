#include "shared/program_windows.hpp"

namespace varo::shared {

ProgramWindows& programWindows() {
    static ProgramWindows values;
    return values;
}

} // namespace varo::shared

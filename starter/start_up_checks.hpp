#pragma once
// The starter's checks before its windows: VARO.INI, the data drive, the data directory, and
// the temporary and log directories. A failing check of VARO.INI, the drive or the data
// directory shows its message, runs MYQUIT and ends the start; a bad temporary or log
// directory only shows a message.
namespace varo::starter {

// Runs the checks in their order; false when the starter must end without starting anything.
bool runStartUpChecks();

} // namespace varo::starter

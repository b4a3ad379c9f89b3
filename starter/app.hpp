#pragma once
// The starter's whole life: APP:START runs the checks, builds the shell window, offers the
// update and starts the main program through the splash window; its return ends the program.
#include <exception>

namespace varo::starter {

// APP:START.
void appStart();

// What happens to a runtime error: the starter has no error handler of its own, so an error
// ends it at once, told on the console and in an error box. Nothing is started after it.
// Returns the program's exit code.
int endAfterRuntimeError(const std::exception& error);

} // namespace varo::starter

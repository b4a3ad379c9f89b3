#pragma once
// The starter's whole life: APP:START runs the checks, builds the shell window, offers the
// update and starts the main program through the splash window; its return ends the program.
#include "platform/gui/dispatch.hpp"

#include <exception>

namespace varo::starter {

// APP:START.
void appStart();

// The program: APP:START and the end that a runtime error gives it. Returns the program's exit
// code.
int runStarter();

// What a request of the system to end the program does; the termination watch calls it on its
// own thread. The request is noted (endRequested) and the loop's waits end, a box that waits for
// its answer among them, and so the start; an install under way runs to its end first.
void requestEnd(const platform::gui::LoopTarget& loop);

// What happens to a runtime error: the starter has no error handler of its own, so an error
// ends it at once, told on the console and in an error box and logged in LOG.TXT, with the
// lines of the error object (the file involved among them) when it is one. A start that it ends
// before the main program was started is refused: MYQUIT takes down the drive this start
// connected or found. Nothing is started after it. Returns the program's exit code.
int endAfterRuntimeError(std::exception_ptr error);

} // namespace varo::starter

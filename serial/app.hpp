#pragma once
// The converter's start-up and restart loop: everything the program does happens inside
// appStart or in the handlers its event loop dispatches.
#include <functional>

namespace varo::serial {

class Haupt;
struct ConverterValues;

// ERRORSYS_INIT: installs the error handler's configuration for the converter and routes
// exceptions that leave event handlers to it. Runs before appStart.
void errorSysInit();

// APP:START. Returns when the program ends: shell closed, start-up refused, the 11th restart,
// or the self-restart of an autostart instance.
void appStart();

// The restart point and the loop behind it: runs the event loop; after each runtime error that
// jumps here it counts the restart and, before the 11th, either goes on (a normal start) or
// starts a fresh autostart instance and returns. eventLoop stands in for the toolkit's loop.
void restartLoop(ConverterValues& values, Haupt& haupt, const std::function<void()>& eventLoop);

} // namespace varo::serial

#pragma once
// The converter's start-up and restart loop: everything the program does happens inside
// appStart or in the handlers its event loop dispatches.
namespace varo::serial {

// ERRORSYS_INIT: installs the error handler's configuration for the converter and routes
// exceptions that leave event handlers to it. Runs before appStart.
void errorSysInit();

// APP:START. Returns when the program ends: shell closed, start-up refused, the 11th restart,
// or the self-restart of an autostart instance.
void appStart();

} // namespace varo::serial

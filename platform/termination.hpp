#pragma once
// Requests of the system that the program end: on Linux SIGTERM, SIGINT and SIGHUP (unless the
// program was started to ignore the hangup); on Windows the console's Ctrl+C, Ctrl+Break and
// close events and the end of the session (logoff, shutdown), which a hidden top-level window
// of the watch learns through WM_ENDSESSION. While a watch
// lives, such a request no longer kills the process: the handler is called on a thread of the
// watch instead, and the program ends in order. The handler should return only once that is
// done: the answer to WM_ENDSESSION waits for it, and the system ends the process soon after.
#include <functional>
#include <memory>

namespace varo::platform {

class TerminationWatch {
  public:
    // Throws std::system_error when the watch cannot be set up.
    explicit TerminationWatch(std::function<void()> onRequest);
    ~TerminationWatch(); // handles sends to this thread's windows while its thread ends
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace varo::platform

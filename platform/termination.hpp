#pragma once
// Requests of the system that the program end: on Linux SIGTERM and SIGINT, on Windows the
// console's Ctrl+C, Ctrl+Break and close events. While a watch lives, such a request no longer
// kills the process: the handler is called on the watch's own thread instead, and the program
// ends in order.
#include <functional>
#include <memory>

namespace varo::platform {

class TerminationWatch {
  public:
    explicit TerminationWatch(std::function<void()> onRequest);
    ~TerminationWatch(); // handles sends to this thread's windows while its thread ends
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace varo::platform

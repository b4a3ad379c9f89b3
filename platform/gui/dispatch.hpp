#pragma once
// The GUI thread's event loop, and messages sent to its windows from other threads.
//
// Each thread that builds windows has its own loop. Events reach the program only through this
// dispatch: input, timers, close requests and sends from other threads all end in a handler
// called by invokeHandler. A handler may run the loop again (a wait or a modal box processes
// events while it waits), so handlers are entered again while an earlier call still runs.
//
// An exception that leaves a handler goes to the handler-error hook (the program's error
// handler), with the widget whose handler it was, and from there on, unchanged or replaced, up
// through the loop to the caller of exec(), of the wait or of the modal box that runs the loop.
#include "platform/gui/events.hpp"

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace varo::platform::gui {

class Widget;
namespace detail {
struct Inbox;
}

enum class ExecMode {
    untilShellClosed, // run until no shell window of this thread is open
    pendingEvents,    // process the events that are pending, then return
};

void exec(ExecMode mode = ExecMode::untilShellClosed);
inline void processPendingEvents() {
    exec(ExecMode::pendingEvents);
}

// Queues an input event for this thread's loop; it runs at the loop's next step.
void post(std::function<void()> event);

// Calls a handler of the widget self; an exception that leaves it goes to the handler-error
// hook.
void invokeHandler(Widget& self, const std::function<void()>& handler);
// The hook receives every exception that leaves a handler, with the widget whose method the
// handler is: the window for its own events and for those of its controls (a control reports
// them to its window), the control for the messages it handles itself. It may throw (the
// exception itself or another) or return (the error is then dropped). Without a hook the
// exception goes on.
void setHandlerErrorHook(std::function<void(std::exception_ptr, Widget* self)> hook);

// A window (or control) as another thread sees it: a message sent through it is handled by the
// window's dispatch on the window's own thread, and send() returns only after that. The window
// may be gone meanwhile: then send() returns 0 at once.
class MessageTarget {
  public:
    std::intptr_t send(const Message& message) const;
    std::intptr_t send(unsigned number, std::uintptr_t wParam, std::intptr_t lParam) const {
        return send(Message{number, wParam, lParam});
    }

    struct Endpoint;
    explicit MessageTarget(std::shared_ptr<Endpoint> endpoint) : endpoint_(std::move(endpoint)) {}

  private:
    std::shared_ptr<Endpoint> endpoint_;
};

// Thrown by the loop of a thread that another thread asked to end (LoopTarget::end), once: at
// the loop's next step, and so out of the wait, the modal box or the console operator's
// question that the thread is in. Not an std::exception, so no ordinary catch takes it.
struct LoopEnded {};

// The loop of the thread that took it, as other threads see it.
class LoopTarget {
  public:
    static LoopTarget ofThisThread();
    // Asks the loop to end; from any thread.
    void end() const;

  private:
    explicit LoopTarget(std::shared_ptr<detail::Inbox> inbox) : inbox_(std::move(inbox)) {}
    std::shared_ptr<detail::Inbox> inbox_;
};

// Handles the messages that other threads have sent to this thread's windows and that wait;
// true when there was one.
bool serviceSends();
// Waits until done() is true, handling meanwhile the messages that other threads send to this
// thread's windows (and nothing else), so that a worker that sends synchronously can reach the
// point where it ends. done() is tested after each such message and at least every millisecond.
void waitServicingSends(const std::function<bool()>& done);
// Waits at most the given real time for a send from another thread to arrive; true when one
// waits. For backends' idle waits.
bool waitForSend(std::chrono::nanoseconds timeout);
// Sleeps until there is something for this thread's loop to do (input, a send from another
// thread, a timer that falls due) or the time has passed, whichever comes first; handles
// nothing. Returns at once when queued events wait. On a clock other than the system clock (a
// test's) the wait is that clock's own sleep up to the earlier of the two, so it never blocks
// for real time.
void waitForEvent(std::chrono::nanoseconds timeout);

} // namespace varo::platform::gui

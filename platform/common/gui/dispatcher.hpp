#pragma once
// The event loop of one GUI thread: queued input, timers, sends from other threads and the
// backend's native queue. Private to the toolkit.
#include "platform/gui/backend.hpp"
#include "platform/gui/dispatch.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace varo::platform::gui {

class Widget;
class Window;

namespace detail {

struct PendingSend {
    std::shared_ptr<MessageTarget::Endpoint> endpoint;
    Message message;
    std::intptr_t result = 0;
    bool done = false;
};

// The sends queued for one GUI thread. Senders wait on completed until their send is done.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::condition_variable completed;
    std::deque<PendingSend*> queue;
    bool closed = false;       // the thread has ended: sends fail at once
    bool endRequested = false; // LoopTarget::end: the loop throws LoopEnded at its next step
    // The backend's native wake-up of this thread, if it needs one; made by the backend on
    // the thread itself, under the mutex.
    std::shared_ptr<void> nativeWake;
};

class Dispatcher {
  public:
    static Dispatcher& current();
    Dispatcher();
    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    const std::shared_ptr<Inbox>& inbox() const { return inbox_; }
    void post(std::function<void()> event) { queue_.push_back(std::move(event)); }
    // Work of low priority (painting): runs when nothing else waits.
    void postLow(std::function<void()> event) { lowQueue_.push_back(std::move(event)); }

    void setTimer(Window& window, std::chrono::nanoseconds interval, bool oneShot);
    void removeTimer(const Window& window);
    std::optional<std::chrono::nanoseconds> nextTimer() const;
    // Queued events, or an exception to rethrow, wait for the next step.
    bool hasQueuedWork() const { return !queue_.empty() || !lowQueue_.empty() || deferred_; }

    // One unit of work; false when there was nothing to do.
    bool step();
    bool serviceSends();
    // Runs the loop until done() holds, calling the backend's idle wait when there is nothing
    // to do.
    void runUntil(const std::function<bool()>& done, DialogWindow* modal);
    // An exception caught at a native boundary; the loop rethrows it at its next step.
    void deferException(std::exception_ptr error);
    bool exceptionDeferred() const { return deferred_ != nullptr; }

    int openShells = 0;

  private:
    struct Timer {
        Window* window;
        std::chrono::nanoseconds interval;
        std::chrono::nanoseconds due;
        bool oneShot;
    };
    bool fireDueTimer();

    std::shared_ptr<Inbox> inbox_;
    std::deque<std::function<void()>> queue_;
    std::deque<std::function<void()>> lowQueue_;
    std::vector<Timer> timers_;
    std::exception_ptr deferred_;
};

// Waits until the steady time of the installed clock reaches the deadline: on the system
// clock a real wait that a send from another thread ends early, on any other clock the clock's
// own sleep. Without a deadline it waits for a send, however long that takes.
void waitUntil(std::optional<std::chrono::nanoseconds> deadline);

} // namespace detail

struct MessageTarget::Endpoint {
    std::mutex mutex;
    Widget* widget = nullptr;        // nullptr while the widget has no peer
    std::uintptr_t nativeHandle = 0; // the peer's native window, if sends go to it
    std::thread::id thread;
    std::shared_ptr<detail::Inbox> inbox;
};

} // namespace varo::platform::gui
